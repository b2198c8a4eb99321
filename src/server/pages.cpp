/*
 * Builds the server's HTML pages by joining strings. The helpers in the unnamed namespace make the
 * pieces: a message paragraph, a link, the logout form and the user-and-password form. framed puts
 * a nav bar and a main part into html_document. session_page and public_page choose that bar, and
 * the pages below fill in the main part. Values that come from outside pass through html_escape
 * before they go into the markup. percent_decoded reverses the "%XX" form that posts carry.
 */
#include "pages.h"

#include "document.h"
#include "html.h"
#include "paper_post.h"

namespace {

// The names of the two inputs that account_form writes; whatever reads a posted login or
// registration form has to look for these same names.
const std::string user_field = "data[User][username]";
const std::string password_field = "data[User][password]";

// An empty message gives no markup at all, so a page with nothing to report shows no empty
// paragraph.
std::string paragraph(const std::string& text) {
    return text.empty() ? "" : "<p class=\"message\">" + html_escape(text) + "</p>\n";
}

std::string link(const std::string& href, const std::string& text) {
    return "<a href=\"" + html_escape(href) + "\">" + html_escape(text) + "</a>";
}

// The button text goes in unescaped, so callers pass fixed text; the token field makes the logout
// post carry the form token.
std::string logout_form(const std::string& prefix, const std::string& form_token,
                        const std::string& button) {
    return "<form method=\"post\" action=\"" + html_escape(prefix + "/users/logout") +
           "\" class=\"inline\">" + token_field(form_token) + "<button>" + button +
           "</button></form>";
}

// action is appended to the prefix, so "/users/login" under the prefix "/quillomatic2" posts to
// "/quillomatic2/users/login".
std::string account_form(const std::string& prefix, const std::string& action,
                         const std::string& button, const std::string& form_token) {
    return "<form method=\"post\" action=\"" + html_escape(prefix + action) +
           "\" class=\"account\">\n" + token_field(form_token) +
           "\n<label>User name <input name=\"" + user_field +
           "\" autocomplete=\"username\" required></label>\n<label>Password <input "
           "type=\"password\" name=\"" +
           password_field + "\" required></label>\n<button>" + button + "</button>\n</form>\n";
}

// A page with the bar on top: the way to the papers, and the links or
// buttons of nav.
std::string framed(const std::string& prefix, const std::string& title, const std::string& nav,
                   const std::string& main) {
    // nav and main go in as markup without escaping, so every caller must escape its own values
    // first.
    return html_document(prefix, title,
                         "<header class=\"top\"><a class=\"brand\" href=\"" +
                             html_escape(prefix + "/") + "\">Quillomatic</a>\n<nav>" + nav +
                             "</nav></header>\n<main>\n" + main + "</main>\n");
}

// Gives the value of a hex digit in either case, or -1, which percent_decoded takes as "not an
// escape".
int hex_digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

std::string token_field(const std::string& form_token) {
    // The token is escaped so that a quote in it cannot close the value attribute.
    return "<input type=\"hidden\" name=\"token\" value=\"" + html_escape(form_token) + "\">";
}

std::string session_page(const std::string& prefix, const std::string& form_token,
                         const std::string& title, const std::string& main) {
    return framed(prefix, title,
                  link(prefix + "/new", "New paper") + " " +
                      logout_form(prefix, form_token, "Log out"),
                  main);
}

std::string public_page(const std::string& prefix, const std::string& title,
                        const std::string& main) {
    // Public pages get their heading from the title; session pages leave the heading to main.
    return framed(prefix, title, link(prefix + "/pages/about", "Help"),
                  "<h1>" + html_escape(title) + "</h1>\n" + main);
}

std::string percent_decoded(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A digit is read only when two characters follow the '%'. Example: "%41" becomes "A",
        // "%4" stays "%4", and "%4G" copies its '%' as it is and then carries on with "4G".
        const int high = text[i] == '%' && i + 2 < text.size() ? hex_digit(text[i + 1]) : -1;
        // low is looked at only when high is a digit, which already means that i + 2 is in range.
        const int low = high >= 0 ? hex_digit(text[i + 2]) : -1;
        if (low >= 0) {
            // Any byte can come out of this, NUL included.
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string about_page(const std::string& prefix, const std::string& host, bool open_registration,
                       bool secure) {
    const std::string address =
        (secure ? "https://" : "http://") + (host.empty() ? std::string("SERVER") : host) + prefix;
    std::string body =
        "<p>This is a <b>quillomatic-server</b>: it keeps the papers that Quillomatic sends "
        "with \"submit data\" and hands them back to \"get data\".</p>\n"
        "<h2>Using it from Quillomatic</h2>\n"
        "<p>In the tray menu choose Online, then \"Online setting ...\", and enter the server "
        "address <code>" +
        html_escape(address) +
        "</code>, your user name and your password.</p>\n"
        "<p>\"submit data\" stores each visible paper as one post of your account and leaves "
        "your other posts as they are, so several computers can send their papers to one "
        "account. \"get data\" offers the posts that differ from your papers, and those you do "
        "not have.</p>\n"
        "<h2>In a browser</h2>\n<p>";
    // This closes the paragraph that the text above left open.
    body += link(prefix + "/", "Your papers") +
            " shows them as cards: search them, read one whole, change its title, text or "
            "colour, delete it, or write a new one. Quillomatic's next \"get data\" offers what "
            "you changed here: a changed text for its paper, a new paper to create.</p>\n"
            "<p>Papers you deleted on every computer stay here until you delete them in the "
            "browser, one by one or several at once on ";
    body += link(prefix + "/posts", "your posts page") + ".</p>\n";
    body += "<h2>Account</h2>\n<p>" + link(prefix + "/", "Log in") + " &middot; ";
    // With registration closed, the page says who makes accounts instead of giving a link.
    body += open_registration ? link(prefix + "/users/add", "Create account")
                              : std::string("Accounts on this server are made by its operator.");
    body += "</p>\n";
    return public_page(prefix, "Quillomatic sync server", body);
}

std::string login_page(const std::string& prefix, const std::string& message,
                       const std::string& form_token, bool open_registration) {
    std::string body =
        paragraph(message) + account_form(prefix, "/users/login", "Log in", form_token);
    // The link to registration appears only when the server takes accounts from its page.
    if (open_registration)
        body += "<p>No account yet? " + link(prefix + "/users/add", "Create account") + "</p>\n";
    return public_page(prefix, "Log in", body);
}

std::string logged_in_page(const std::string& prefix, const std::string& name,
                           const std::string& form_token) {
    // Unlike session_page, this reply uses the public bar and puts its own logout form in the main
    // part.
    return public_page(prefix, "Logged in",
                       "<p>Logged in as " + html_escape(name) + ".</p>\n<p>" +
                           link(prefix + "/", "Your papers") + "</p>\n" +
                           logout_form(prefix, form_token, "LOGOUT") + "\n");
}

std::string registration_page(const std::string& prefix, bool open_registration,
                              const std::string& form_token) {
    // With registration closed, no form and no token go on the page.
    if (!open_registration)
        return public_page(prefix, "Create account",
                           "<p>This server does not take new accounts from its page; its operator "
                           "makes them. Ask the person who runs it.</p>\n");
    return public_page(prefix, "Create account",
                       "<p>A password has 8 to 1024 bytes.</p>\n" +
                           account_form(prefix, "/users/add", "Create account", form_token));
}

std::string posts_page(const std::string& prefix, const std::vector<StoredPost>& posts,
                       const std::string& form_token, const std::string& message) {
    std::string body = "<h1>Your posts</h1>\n" + paragraph(message);
    if (posts.empty())
        body += "<p>Your account holds no posts.</p>\n";
    // The form is written even when there are no posts; only the delete button depends on there
    // being some.
    body += "<form method=\"post\" action=\"" + html_escape(prefix + "/posts/delete") + "\">\n" +
            token_field(form_token) + "\n";
    for (const StoredPost& post : posts) {
        const Paper paper = paper_of_post(post);
        // Each checkbox is named "delete " followed by the paper id, so a posted form lists the
        // ticked posts by field name. The preview takes the first 300 bytes of the text.
        body += "<div class=\"post\"><label><input type=\"checkbox\" name=\"delete " +
                html_escape(post.paper_id) + "\"> <b>" + html_escape(paper_label(paper)) +
                "</b></label>\n<div class=\"text\">" + html_escape(text_start(paper.text, 300)) +
                "</div></div>\n";
    }
    if (!posts.empty())
        body += "<p><button>Delete the ticked posts</button></p>\n";
    body += "</form>\n<p>A deleted post stays in the account's history, from which the server's "
            "operator can restore it. A paper that a computer still has comes back with its "
            "next \"submit data\".</p>\n";
    return session_page(prefix, form_token, "Your posts", body);
}
