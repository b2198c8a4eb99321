#include "pages.h"

#include "cookies.h"
#include "document.h"

namespace {

const std::string user_field = "data[User][username]";
const std::string password_field = "data[User][password]";

std::string page(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
           html_escape(title) +
           "</title>\n<style>body{font-family:sans-serif;max-width:40em;margin:1em auto;"
           "padding:0 1em}label{display:block;margin:.5em 0}"
           ".post{border-top:1px solid #ccc;padding:.5em 0}"
           ".text{white-space:pre-wrap}</style></head>\n<body>\n<h1>" +
           html_escape(title) + "</h1>\n" + body + "</body></html>\n";
}

std::string paragraph(const std::string& text) {
    return text.empty() ? "" : "<p>" + html_escape(text) + "</p>\n";
}

std::string link(const std::string& href, const std::string& text) {
    return "<a href=\"" + html_escape(href) + "\">" + html_escape(text) + "</a>";
}

std::string account_form(const std::string& prefix, const std::string& action,
                         const std::string& button) {
    return "<form method=\"post\" action=\"" + html_escape(prefix + action) +
           "\">\n<label>User name <input name=\"" + user_field +
           "\" autocomplete=\"username\"></label>\n<label>Password <input type=\"password\" "
           "name=\"" +
           password_field + "\"></label>\n<button>" + button + "</button>\n</form>\n";
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The start of a text for a list: at most `length` bytes, cut at a character.
std::string beginning(std::string text, size_t length) {
    if (text.size() <= length)
        return text;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    return text.substr(0, length) + "...";
}

// A post's title, or for an untitled one the moment its paper was made,
// which the 17 digits of its paper id give ("yyyymmddhhnnsszzz").
std::string post_label(const std::string& title, const std::string& paper_id) {
    if (!title.empty())
        return beginning(title, 100);
    if (paper_id.size() != 17 || paper_id.find_first_not_of("0123456789") != std::string::npos)
        return paper_id;
    return "Paper of " + paper_id.substr(0, 4) + "-" + paper_id.substr(4, 2) + "-" +
           paper_id.substr(6, 2) + " " + paper_id.substr(8, 2) + ":" + paper_id.substr(10, 2);
}

} // namespace

std::string percent_decoded(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const int high = text[i] == '%' && i + 2 < text.size() ? hex_digit(text[i + 1]) : -1;
        const int low = high >= 0 ? hex_digit(text[i + 2]) : -1;
        if (low >= 0) {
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
        "<p>Papers you deleted on every computer stay here until you delete them on ";
    body += link(prefix + "/posts", "your posts page") + ".</p>\n";
    body += "<h2>Account</h2>\n<p>" + link(prefix + "/users/login", "Log in") + " &middot; ";
    body += open_registration ? link(prefix + "/users/add", "Create account")
                              : std::string("Accounts on this server are made by its operator.");
    body += "</p>\n";
    return page("Quillomatic sync server", body);
}

std::string login_page(const std::string& prefix, const std::string& message) {
    return page("Log in", paragraph(message) + account_form(prefix, "/users/login", "Log in"));
}

std::string logged_in_page(const std::string& prefix, const std::string& name) {
    return page("Logged in", "<p>Logged in as " + html_escape(name) + ".</p>\n<p>" +
                                 link(prefix + "/posts", "Your posts") +
                                 "</p>\n<form method=\"post\" action=\"" +
                                 html_escape(prefix + "/users/logout") +
                                 "\"><button>LOGOUT</button></form>\n");
}

std::string registration_page(const std::string& prefix, bool open_registration) {
    if (!open_registration)
        return page("Create account",
                    "<p>This server does not take new accounts from its page; its operator makes "
                    "them. Ask the person who runs it.</p>\n");
    return page("Create account", "<p>A password has 8 to 1024 bytes.</p>\n" +
                                      account_form(prefix, "/users/add", "Create account"));
}

std::string posts_page(const std::string& prefix, const std::vector<StoredPost>& posts,
                       const std::string& form_token, const std::string& message) {
    std::string body = paragraph(message);
    if (posts.empty())
        body += "<p>Your account holds no posts.</p>\n";
    body += "<form method=\"post\" action=\"" + html_escape(prefix + "/posts/delete") +
            "\">\n<input type=\"hidden\" name=\"token\" value=\"" + html_escape(form_token) +
            "\">\n";
    for (const StoredPost& post : posts) {
        const std::string title = percent_decoded(first_element(post.xml, "title"));
        const std::string text = percent_decoded(first_element(post.xml, "body"));
        body += "<div class=\"post\"><label><input type=\"checkbox\" name=\"delete " +
                html_escape(post.paper_id) + "\"> <b>" +
                html_escape(post_label(title, post.paper_id)) +
                "</b></label>\n<div class=\"text\">" + html_escape(beginning(text, 300)) +
                "</div></div>\n";
    }
    if (!posts.empty())
        body += "<p><button>Delete the ticked posts</button></p>\n";
    body += "</form>\n<p>A deleted post stays in the account's history, from which the server's "
            "operator can restore it. A paper that a computer still has comes back with its "
            "next \"submit data\".</p>\n<form method=\"post\" action=\"" +
            html_escape(prefix + "/users/logout") + "\"><button>LOGOUT</button></form>\n";
    return page("Your posts", body);
}
