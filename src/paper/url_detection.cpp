/*
 * Finds web and mail addresses in text with one case-insensitive pattern built once, trims
 * sentence punctuation from each match and drops matches that are only a scheme. url_at searches
 * that same list for the range covering a position; html_link_opens_outside looks for "http:"
 * anywhere in the address, ignoring case.
 */
#include "url_detection.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

const QRegularExpression& url_pattern() {
    // The lookbehind keeps a match from starting just after a letter, digit, underscore or dot, so
    // "xwww.a" yields nothing.
    static const QRegularExpression pattern(
        QStringLiteral(R"((?<![\w.])((?:https?|ftp|file|telnet)://|mailto:|news:|www\.)[^\s<>"]*)"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// A sentence may end right after an address: its full stop or bracket
// belongs to the sentence.
int without_trailing_punctuation(const QString& text, int start, int length) {
    static const QString trailing = QStringLiteral(".,;:!?'\")]}");
    while (length > 0 && trailing.contains(text[start + length - 1]))
        --length;
    return length;
}

} // namespace

QList<TextRange> find_urls(const QString& text) {
    QList<TextRange> urls;
    auto matches = url_pattern().globalMatch(text);
    while (matches.hasNext()) {
        const auto match = matches.next();
        const int start = int(match.capturedStart());
        const int length = without_trailing_punctuation(text, start, int(match.capturedLength()));
        // A bare scheme with nothing after it names no place.
        const int scheme_length = int(match.capturedLength(1));
        const QString place = text.mid(start + scheme_length, length - scheme_length);
        if (std::any_of(place.begin(), place.end(), [](QChar c) { return c != u'/'; }))
            urls.append({start, length});
    }
    return urls;
}

std::optional<TextRange> url_at(const QString& text, int position) {
    for (const TextRange& url : find_urls(text)) {
        if (position >= url.start && position < url.start + url.length)
            return url;
    }
    return std::nullopt;
}

bool html_link_opens_outside(const QString& address) {
    return address.toLower().contains(QLatin1String("http:"));
}
