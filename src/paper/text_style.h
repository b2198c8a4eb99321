#pragma once

#include <QTextCharFormat>

class QTextCursor;
class QTextDocument;

// The four styles the text menu toggles.
enum class TextStyle { bold, italic, underline, strike_out };

bool has_style(const QTextCharFormat& format, TextStyle style);

// Whether every character of the selection has the style; without a
// selection, whether the format typed at the caret has it.
bool selection_has_style(const QTextCursor& cursor, TextStyle style);

// The format to merge into the selection to switch the style on or off: it
// holds that style only, so the selection's other styles stay.
QTextCharFormat style_change(TextStyle style, bool on);

// The format to merge into a selection that showed `before` when the user
// chose `after` in the font dialog: what the user changed (face, size,
// weight, slant, underline, strike-out) and nothing else, so that a font
// dialog confirmed unchanged changes nothing.
QTextCharFormat font_change(const QFont& before, const QFont& after);

// The format that gives text the font's face and size of its own.
QTextCharFormat font_format(const QFont& font);

// Replaces the document's text with plain text in the format, empty lines
// and typing after it included: text without a format of its own would take
// whatever default font the document gets later. The undo history starts
// afresh, as with any text replaced whole.
void set_plain_text(QTextDocument& document, const QString& text, const QTextCharFormat& format);
