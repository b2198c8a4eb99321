#pragma once
// The HTML pages the server shows in a browser: plain pages that a phone can
// open, each built from the values it shows. Links and forms point below the
// prefix the server was started with.

#include "store.h"

#include <string>
#include <vector>

// "Help?" of the notes program's online settings; host is the name the
// browser reached the server by.
std::string about_page(const std::string& prefix, const std::string& host, bool open_registration,
                       bool secure);

// The login form, with a message above it when there is one.
std::string login_page(const std::string& prefix, const std::string& message);

// The reply to a successful login; the notes program looks for its "LOGOUT".
std::string logged_in_page(const std::string& prefix, const std::string& name);

// "Create account" of the notes program's online settings.
std::string registration_page(const std::string& prefix, bool open_registration);

// The account's posts, each with a box to tick for deletion. form_token
// goes back with the form, so that no other site can post it.
std::string posts_page(const std::string& prefix, const std::vector<StoredPost>& posts,
                       const std::string& form_token, const std::string& message);

// The text of a post's field, as the notes program sends it (each byte as
// "%XX"), decoded; malformed escapes stay as they are.
std::string percent_decoded(std::string_view text);
