/*
 * Helpers for writing pages. html_escape replaces the five characters that markup or quoted
 * attributes give meaning to. path_segment percent-encodes every byte outside the unreserved set.
 * html_document wraps a body in the shared head, with its asset links from web_file_link escaped
 * as well. The body is inserted as given, so the caller escapes its values.
 */
#include "html.h"

#include "web_files.h"

std::string html_escape(std::string_view text) {
    std::string out;
    // Only the unescaped size is reserved; each escape grows the string further.
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string path_segment(std::string_view text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        // Unlike form_encode, a space becomes "%20" and not "+", because "+" in a path is not a
        // space.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
            (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += digits[byte >> 4];
            out += digits[byte & 15];
        }
    }
    return out;
}

std::string html_document(const std::string& prefix, const std::string& title,
                          const std::string& body) {
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
           html_escape(title) + "</title>\n<link rel=\"stylesheet\" href=\"" +
           html_escape(web_file_link(prefix, "pages.css")) + "\">\n<link rel=\"icon\" href=\"" +
           html_escape(web_file_link(prefix, "icon.svg")) + "\">\n<script src=\"" +
           html_escape(web_file_link(prefix, "pages.js")) +
           "\" defer></script>\n</head>\n<body>\n" + body + "</body></html>\n";
}
