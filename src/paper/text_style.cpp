/*
 * Translates between the four toggle styles or the font dialog and QTextCharFormat. has_style
 * reads one format, and selection_has_style applies it to every character of a selection.
 * style_change and font_change build partial formats that hold only the properties to change,
 * meant for merging, so everything else stays. font_format and set_plain_text give text an
 * explicit face and size.
 */
#include "text_style.h"

#include <QTextCursor>
#include <QTextDocument>

bool has_style(const QTextCharFormat& format, TextStyle style) {
    switch (style) {
    case TextStyle::bold:
        // Any weight at or above Bold counts, so a heavier face such as Black also reads as bold.
        return format.fontWeight() >= QFont::Bold;
    case TextStyle::italic:
        return format.fontItalic();
    case TextStyle::underline:
        return format.fontUnderline();
    case TextStyle::strike_out:
        return format.fontStrikeOut();
    }
    // Reached only for a value outside the four enumerators.
    return false;
}

bool selection_has_style(const QTextCursor& cursor, TextStyle style) {
    if (!cursor.hasSelection())
        return has_style(cursor.charFormat(), style);
    // The format after a position is that of the character before it, so
    // stepping one character at a time visits each selected character.
    QTextCursor probe(cursor.document());
    // For a selection from 3 to 6 the probe stands at 4, 5 and 6 and so reads characters 3, 4 and
    // 5. A selection of paragraph breaks alone gives true.
    for (int position = cursor.selectionStart() + 1; position <= cursor.selectionEnd();
         ++position) {
        probe.setPosition(position);
        if (probe.atBlockStart())
            continue; // the paragraph break carries no text style
        if (!has_style(probe.charFormat(), style))
            return false;
    }
    return true;
}

QTextCharFormat style_change(TextStyle style, bool on) {
    QTextCharFormat change;
    switch (style) {
    case TextStyle::bold:
        // Off sets Normal explicitly, so the merge overrides any heavier weight.
        change.setFontWeight(on ? QFont::Bold : QFont::Normal);
        break;
    case TextStyle::italic:
        change.setFontItalic(on);
        break;
    case TextStyle::underline:
        change.setFontUnderline(on);
        break;
    case TextStyle::strike_out:
        change.setFontStrikeOut(on);
        break;
    }
    return change;
}

QTextCharFormat font_change(const QFont& before, const QFont& after) {
    QTextCharFormat change;
    if (after.family() != before.family())
        change.setFontFamilies({after.family()});
    // A font sized in pixels reports a point size of -1, so no point size is set then.
    if (after.pointSizeF() > 0 && after.pointSizeF() != before.pointSizeF())
        change.setFontPointSize(after.pointSizeF());
    if (after.weight() != before.weight())
        change.setFontWeight(after.weight());
    if (after.italic() != before.italic())
        change.setFontItalic(after.italic());
    if (after.underline() != before.underline())
        change.setFontUnderline(after.underline());
    if (after.strikeOut() != before.strikeOut())
        change.setFontStrikeOut(after.strikeOut());
    return change;
}

QTextCharFormat font_format(const QFont& font) {
    QTextCharFormat format;
    format.setFontFamilies({font.family()});
    format.setFontPointSize(font.pointSizeF());
    return format;
}

void set_plain_text(QTextDocument& document, const QString& text, const QTextCharFormat& format) {
    // Turning undo off drops the history, so the clearing and insertion leave no undo steps.
    document.setUndoRedoEnabled(false);
    document.clear();
    QTextCursor cursor(&document);
    // The block format covers empty lines and the paragraph mark; the insert format covers the
    // characters.
    cursor.setBlockCharFormat(format);
    cursor.insertText(text, format);
    document.setUndoRedoEnabled(true);
}
