#include "rtf.h"

#include <QTextBlock>
#include <QTextCursor>

namespace rtf {

namespace {

void remove_first_paragraph(QTextDocument& document) {
    const QTextBlock first = document.begin();
    QTextCursor cursor(&document);
    const QTextBlock second = first.next();
    if (!second.isValid()) {
        cursor.select(QTextCursor::Document);
        cursor.removeSelectedText();
        return;
    }
    // Removing the first paragraph merges the second into its place; it keeps
    // its own paragraph and character formats.
    cursor.setBlockFormat(second.blockFormat());
    cursor.setBlockCharFormat(second.charFormat());
    cursor.setPosition(second.position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

} // namespace

QString take_header_line(QTextDocument& document) {
    const QString header = document.begin().text();
    // Taking the header off is part of reading the file, no edit the user
    // could undo; switching undo off also empties its stack.
    const bool undo_enabled = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    remove_first_paragraph(document);
    document.setUndoRedoEnabled(undo_enabled);
    return header;
}

QString plain_text(const QTextDocument& document) {
    QString text;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin())
            text += u'\n';
        text += block.text();
    }
    text.replace(QChar::LineSeparator, u'\n');
    text.remove(QChar::ObjectReplacementCharacter); // pictures
    return text;
}

} // namespace rtf
