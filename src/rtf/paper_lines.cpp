#include "rtf.h"

#include <QTextBlock>
#include <QTextCursor>

namespace rtf {

QString take_header_line(QTextDocument& document) {
    const QTextBlock first = document.begin();
    const QString header = first.text();
    QTextCursor cursor(&document);
    const QTextBlock second = first.next();
    if (!second.isValid()) {
        cursor.select(QTextCursor::Document);
        cursor.removeSelectedText();
        return header;
    }
    // Removing the first paragraph merges the second into its place; it keeps
    // its own paragraph and character formats.
    cursor.setBlockFormat(second.blockFormat());
    cursor.setBlockCharFormat(second.charFormat());
    cursor.setPosition(second.position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    return header;
}

void insert_header_line(QTextDocument& document, const QString& header,
                        const QTextCharFormat& format) {
    const QTextBlock first = document.begin();
    QTextCursor cursor(&document);
    cursor.insertBlock(first.blockFormat(), first.charFormat());
    cursor.setPosition(0);
    cursor.setBlockCharFormat(format);
    cursor.insertText(header, format);
}

QString plain_text(const QTextDocument& document) {
    QString text;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin())
            text += u'\n';
        text += block.text();
    }
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

} // namespace rtf
