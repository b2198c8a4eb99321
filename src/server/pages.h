#pragma once
// The HTML pages the server shows in a browser: plain pages that a phone can
// open, each built from the values it shows. Links and forms point below the
// prefix the server was started with; every form of a session carries the
// session's form token, the login forms a token of their own, so that no
// other site can make a browser post them.

#include "store.h"

#include <string>
#include <string_view>
#include <vector>

// A page of a logged-in user: a bar with the way back to the papers, "New
// paper" and "Log out" above the main part (HTML).
std::string session_page(const std::string& prefix, const std::string& form_token,
                         const std::string& title, const std::string& main);

// A page for anyone: a bar with the way to the papers and to this help.
std::string public_page(const std::string& prefix, const std::string& title,
                        const std::string& main);

// "Help?" of the notes program's online settings; host is the name the
// browser reached the server by.
std::string about_page(const std::string& prefix, const std::string& host, bool open_registration,
                       bool secure);

// The login form, with a message above it when there is one.
std::string login_page(const std::string& prefix, const std::string& message,
                       const std::string& form_token, bool open_registration);

// The reply to a successful login of the notes program, which looks for its
// "LOGOUT".
std::string logged_in_page(const std::string& prefix, const std::string& name,
                           const std::string& form_token);

// "Create account" of the notes program's online settings.
std::string registration_page(const std::string& prefix, bool open_registration,
                              const std::string& form_token);

// The account's posts, each with a box to tick for deletion.
std::string posts_page(const std::string& prefix, const std::vector<StoredPost>& posts,
                       const std::string& form_token, const std::string& message);

// The text of a post's field, as the notes program sends it (each byte as
// "%XX"), decoded; malformed escapes stay as they are.
std::string percent_decoded(std::string_view text);

// A hidden field with the form's token.
std::string token_field(const std::string& form_token);
