#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QTextCharFormat>
#include <QTextDocument>

// Rich text files: the RTF codec between file bytes and a QTextDocument.
namespace rtf {

enum class ReadStatus { ok, truncated, not_rtf };

// Parses RTF bytes into the document (which is cleared first). not_rtf when the
// bytes are not an RTF document (the caller then treats the file as plain text).
// truncated when the document ends before its last group closes; the document
// then holds the text read so far.
ReadStatus read(QByteArrayView bytes, QTextDocument& document);

// Writes the document as compact, deterministic RTF.
QByteArray write(const QTextDocument& document);

// Paper files: the first paragraph's plain text is the header line.
// Removes the first paragraph from the document and returns its plain text.
// The removal is no undo step; the document's undo history is emptied.
QString take_header_line(QTextDocument& document);

// Writes the document with the header as a first paragraph above its text,
// in the given character format. The document itself is left as it is.
QByteArray write_with_header_line(const QTextDocument& document, const QString& header,
                                  const QTextCharFormat& format);

// The document's text with paragraphs and line breaks as LF, without its
// pictures, every other character as stored (a non-breaking space stays one).
QString plain_text(const QTextDocument& document);

} // namespace rtf
