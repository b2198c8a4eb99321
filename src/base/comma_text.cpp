/*
 * Turns a list of strings into one comma-separated line and back. write_comma_text quotes only the
 * items that the reader would otherwise split or trim. read_comma_text scans the text once by
 * position, cutting it at the first NUL and treating unquoted blanks as separators as well as
 * commas.
 */
#include "comma_text.h"

namespace {

constexpr QChar quote = u'"';
constexpr QChar delimiter = u',';

bool is_blank(QChar c) {
    // NUL is not counted as a blank, because read_comma_text cuts the text at the first NUL before
    // any scanning.
    return c.unicode() >= 1 && c.unicode() <= 32;
}

bool needs_quotes(const QString& item) {
    for (QChar c : item) {
        // Every character at or below 32 forces quoting, since the reader would otherwise split
        // the item at it or skip it.
        if (c.unicode() <= 32 || c == quote || c == delimiter)
            return true;
    }
    return false;
}

QString quoted(const QString& item) {
    QString doubled = item;
    // For example, a"b is written as "a""b".
    doubled.replace(quote, QStringLiteral("\"\""));
    return quote + doubled + quote;
}

} // namespace

QString write_comma_text(const QStringList& items) {
    // Without this case the single empty item would be written as empty text, and empty text reads
    // back as no items at all.
    if (items.size() == 1 && items.front().isEmpty())
        return QStringLiteral("\"\"");
    QStringList parts;
    parts.reserve(items.size());
    for (const QString& item : items)
        parts.append(needs_quotes(item) ? quoted(item) : item);
    return parts.join(delimiter);
}

QStringList read_comma_text(QStringView text) {
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text = text.first(nul);

    QStringList items;
    qsizetype p = 0;
    const qsizetype end = text.size();
    auto skip_blanks = [&] {
        while (p < end && is_blank(text[p]))
            ++p;
    };

    skip_blanks();
    while (p < end) {
        QString item;
        if (text[p] == quote) {
            ++p;
            while (p < end) {
                if (text[p] == quote) {
                    // Two quotes in a row inside a quoted item stand for one quote; a single quote
                    // closes the item. An unclosed quote takes everything up to the end of the
                    // text.
                    if (p + 1 < end && text[p + 1] == quote) {
                        item += quote;
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += text[p++];
            }
        } else {
            const qsizetype start = p;
            // An unquoted item stops at any blank or comma, so "a b" reads as two items.
            while (p < end && text[p].unicode() > 32 && text[p] != delimiter)
                ++p;
            item = text.sliced(start, p - start).toString();
        }
        items.append(item);
        skip_blanks();
        if (p < end && text[p] == delimiter) {
            // The loop ends at the end of the text, so a trailing comma would otherwise add
            // nothing. This way "a," reads as "a" and "". By contrast "a,,b" yields "a", "", "b"
            // through the unquoted branch taking nothing.
            if (p + 1 == end)
                items.append(QString());
            ++p;
            skip_blanks();
        }
    }
    return items;
}
