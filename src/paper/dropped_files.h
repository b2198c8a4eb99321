#pragma once

#include <QByteArrayView>
#include <QString>

class QTextCharFormat;
class QTextDocument;

// What a file dropped on a text paper does.
enum class DropAction {
    nothing,
    // A script or text file the paper cannot take now: the paper only comes
    // to the front.
    front_only,
    // A script or text file: the paper comes to the front and asks whether
    // the file becomes its script or its text.
    ask_script,
    // A picture (a PNG, JPEG, GIF or BMP file, whatever its name) goes into
    // the text where it is dropped.
    insert_picture,
    // Any other file replaces the text, without a question.
    load_text,
};

// text_visible: the text is not hidden behind an HTML or web view; picture:
// the file holds a picture (picture_file_format).
DropAction drop_action(const QString& path, bool text_visible, bool locked, bool exists,
                       bool picture);

// The question asked for a dropped ".dms" or ".txt" file.
QString script_question(const QString& path);

// Replaces the document's content with a file's bytes: rich text when they
// are RTF, plain UTF-8 text in the format otherwise. A text too long for a
// paper leaves the document as it is; the result then says why
// (text_too_long), else it is empty.
QString load_text_file(QByteArrayView bytes, QTextDocument& document,
                       const QTextCharFormat& plain_format);
