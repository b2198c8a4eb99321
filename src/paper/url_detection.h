#pragma once

#include <QList>
#include <QString>

#include <optional>

// A stretch of characters in a text.
struct TextRange {
    int start = 0;
    int length = 0;
    bool operator==(const TextRange&) const = default;
};

// The web and mail addresses in a line of text, as the text control shows
// them underlined: a known scheme ("http://", "https://", "ftp://",
// "file://", "mailto:", "news:", "telnet:") or "www.", up to the next white
// space, angle bracket or double quote; punctuation that ends a sentence
// after the address is not part of it.
QList<TextRange> find_urls(const QString& text);

// The address covering the character at position, if any.
std::optional<TextRange> url_at(const QString& text, int position);

// Whether a link clicked in a script's HTML view goes to the desktop's
// browser: web links do, pages and anchors of the view stay in it.
bool html_link_opens_outside(const QString& address);
