/*
 * Reads and writes HYPERLINK field instructions. hyperlink_address splits the instruction into
 * arguments, skips switches and the values of those that take one, and uses the first plain
 * argument as the address, with any \l bookmark after a '#'. hyperlink_instruction quotes and
 * escapes an address so that reading it back gives the same address.
 */
#include "hyperlink.h"

#include <QStringList>

namespace rtf {
namespace {

// Field arguments are words or quoted strings; inside quotes a backslash
// makes the next character literal. Switches such as \o stay words.
QStringList field_arguments(QStringView text) {
    QStringList arguments;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i].isSpace()) {
            ++i;
            continue;
        }
        QString argument;
        if (text[i] == u'"') {
            for (++i; i < text.size() && text[i] != u'"'; ++i) {
                if (text[i] == u'\\' && i + 1 < text.size())
                    ++i;
                argument += text[i];
            }
            // Steps past the closing quote; an unclosed quote simply ends at the end of the text.
            ++i;
        } else {
            for (; i < text.size() && !text[i].isSpace(); ++i)
                argument += text[i];
        }
        arguments.append(argument);
    }
    return arguments;
}

bool is_switch(const QString& argument) {
    return argument.size() == 2 && argument[0] == u'\\';
}

// Switches of HYPERLINK that take a value of their own.
bool switch_takes_value(const QString& argument) {
    const QChar letter = argument[1].toLower();
    return letter == u'l' || letter == u'o' || letter == u't' || letter == u'm';
}

} // namespace

QString hyperlink_address(const QString& instruction) {
    const QStringList arguments = field_arguments(instruction);
    if (arguments.isEmpty() || arguments[0].compare(u"HYPERLINK", Qt::CaseInsensitive) != 0)
        return {};
    QString address;
    QString bookmark;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // A value switch in last place has no value and is dropped. A switch without a value, such
        // as \h, matches neither branch and is ignored.
        if (is_switch(argument) && switch_takes_value(argument) && i + 1 < arguments.size()) {
            if (argument[1].toLower() == u'l')
                bookmark = arguments[i + 1];
            ++i;
        } else if (!is_switch(argument) && address.isEmpty()) {
            address = argument;
        }
    }
    // `HYPERLINK "page.html" \l "top"` gives page.html#top, and \l "top" alone gives #top.
    if (!bookmark.isEmpty())
        address += u'#' + bookmark;
    return address;
}

QString hyperlink_instruction(const QString& address) {
    QString escaped = address;
    // Backslashes are doubled before quotes are escaped, so the backslash added before each quote
    // is not doubled again.
    escaped.replace(QStringLiteral("\\"), QStringLiteral("\\\\"))
        .replace(QStringLiteral("\""), QStringLiteral("\\\""));
    return QStringLiteral("HYPERLINK \"") + escaped + u'"';
}

} // namespace rtf
