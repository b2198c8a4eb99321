#pragma once

#include "paper_record.h"

#include <QTextCharFormat>
#include <QTextDocument>
#include <memory>
#include <optional>

// A paper file is one RTF document: its first paragraph is the header line,
// the rest is the paper's text.
struct PaperFileContent {
    PaperRecord record;
    std::unique_ptr<QTextDocument> body;
    // The name of the file in its folder: the paper id, unless the file was
    // copied or made by another program.
    QString file_name;
};

// The bytes of a paper file: the header inserted as the first paragraph, in
// the paper's default character format, above a copy of the body.
QByteArray paper_file_bytes(const PaperRecord& record, const QTextDocument& body,
                            const QTextCharFormat& header_format);

// Saves the bytes as data_folder/<paper id>. They go to <paper id>_temp in
// temp_folder first, reach the disk, are checked (size and "rtf"), and only
// then replace the paper file in one rename: a crash at any moment leaves
// either the old or the new file. A failed check leaves the paper file alone
// and the temporary file in place. A paper file that already holds the bytes
// is left as it is. Returns an empty string when the paper file holds the
// bytes, else a message naming the file that could not be written.
QString save_paper_file(const QString& paper_id, const QByteArray& bytes,
                        const QString& data_folder, const QString& temp_folder);

// No paper is that large: a larger file is not read at all.
inline constexpr qint64 max_paper_file_bytes = 64 * 1024 * 1024;

// Qt lays a paragraph out whole, each time the paper's width changes, at
// about a quarter of a second a million characters on a quiet machine, and a
// text of many paragraphs in steps that grow slower as it grows. A paper
// holding more would stall the program: it is not shown, and its file is
// left as it is.
inline constexpr qsizetype max_paragraph_characters = 1 << 20;
inline constexpr qsizetype max_text_characters = 16 << 20;

// What makes a text too long for a paper ("a paragraph of 2,000,000
// characters, ..."), or an empty string when it fits.
QString text_too_long(qsizetype characters, qsizetype longest_paragraph);
QString text_too_long(const QTextDocument& text);
// Paragraphs end at line ends.
QString text_too_long(QStringView text);

// Reads a paper file. std::nullopt when the file cannot be read (it is not a
// regular file, or larger than max_paper_file_bytes) or is not a paper file
// (empty or unreadable header line); why_not then says which.
std::optional<PaperFileContent> read_paper_file(const QString& path, QString* why_not = nullptr);
std::optional<PaperFileContent> read_paper_bytes(const QByteArray& bytes);

// Whether the bytes are a paper file that was written to its end: a readable
// header line and an RTF document whose groups all close.
bool is_whole_paper_file_bytes(const QByteArray& bytes);
