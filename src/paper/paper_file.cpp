/*
 * Turns a paper's record and rich text into file bytes, saves them, and reads paper files back
 * into a record and a document. Saving goes through a synced temporary file that must read back
 * before it replaces the paper file. Reading splits the header line off the front of the document
 * and parses it. The three text_too_long overloads each reduce their input to a character count
 * and a longest paragraph, then share one message builder.
 */
#include "paper_file.h"

#include "file_replace.h"
#include "paper_header.h"
#include "regular_file.h"
#include "rtf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextBlock>

#include <algorithm>
#include <cerrno>

QByteArray paper_file_bytes(const PaperRecord& record, const QTextDocument& body,
                            const QTextCharFormat& header_format) {
    return rtf::write_with_header_line(body, build_header_line(record), header_format);
}

namespace {

// Reads at most as many bytes as are about to be written, so a larger file never compares equal.
bool file_holds(const QString& path, const QByteArray& bytes) {
    const FileRead file = read_regular_file(path, bytes.size());
    return file.ok() && file.bytes == bytes;
}

// Right after the failed call, while errno still tells why.
QString cannot_write(const QString& path) {
    return QStringLiteral("Cannot write \"%1\": %2")
        .arg(QDir::toNativeSeparators(path), qt_error_string(errno));
}

// Checks only that the size matches and that the text "rtf" appears somewhere in the file. The
// content is not compared byte for byte.
bool reads_back(const QString& path, const QByteArray& bytes) {
    QFile written(path);
    return written.open(QIODevice::ReadOnly) && written.size() == bytes.size() &&
           written.readAll().contains("rtf");
}

} // namespace

QString save_paper_file(const QString& paper_id, const QByteArray& bytes,
                        const QString& data_folder, const QString& temp_folder) {
    const QString target = QDir(data_folder).filePath(paper_id);
    // Rewriting a file with its own bytes would only cost time and wear.
    if (file_holds(target, bytes))
        return {};
    if (!QDir().mkpath(data_folder))
        return cannot_write(data_folder);
    // The temporary file is named after the paper, so two papers saved one after the other never
    // share it.
    const QString temp_path = QDir(temp_folder).filePath(paper_id + QStringLiteral("_temp"));
    if (!write_file_synced(temp_path, bytes)) {
        const QString error = cannot_write(temp_path);
        // What a full disk took of it would only hold on to the space.
        QFile::remove(temp_path);
        return error;
    }
    if (!reads_back(temp_path, bytes))
        return QStringLiteral("Cannot write \"%1\": the written file does not read back")
            .arg(QDir::toNativeSeparators(temp_path));
    if (!replace_file(temp_path, target))
        return cannot_write(target);
    return {};
}

std::optional<PaperFileContent> read_paper_bytes(const QByteArray& bytes) {
    auto document = std::make_unique<QTextDocument>();
    // A file that is not RTF is read as UTF-8 plain text, so its first line can still serve as the
    // header.
    if (rtf::read(bytes, *document) == rtf::ReadStatus::not_rtf)
        document->setPlainText(QString::fromUtf8(bytes));
    const QString header = rtf::take_header_line(*document);
    if (header.isEmpty())
        return std::nullopt;
    auto record = read_header_line(header);
    if (!record)
        return std::nullopt;
    return PaperFileContent{*record, std::move(document), {}};
}

bool is_whole_paper_file_bytes(const QByteArray& bytes) {
    QTextDocument document;
    // Unlike read_paper_bytes, this needs a status of ok. A file that reads only partly as RTF, or
    // that is plain text, fails.
    return rtf::read(bytes, document) == rtf::ReadStatus::ok &&
           read_header_line(rtf::take_header_line(document)).has_value();
}

QString text_too_long(qsizetype characters, qsizetype longest_paragraph) {
    // The paragraph limit is checked first, so a text that breaks both limits reports its long
    // paragraph.
    if (longest_paragraph > max_paragraph_characters)
        return QStringLiteral("a paragraph of %L1 characters, and a paper shows up to %L2 in "
                              "one paragraph")
            .arg(longest_paragraph)
            .arg(max_paragraph_characters);
    if (characters > max_text_characters)
        return QStringLiteral("%L1 characters of text, and a paper shows up to %L2")
            .arg(characters)
            .arg(max_text_characters);
    return {};
}

QString text_too_long(const QTextDocument& text) {
    qsizetype longest = 0;
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next())
        longest = std::max<qsizetype>(longest, block.length() - 1);
    // characterCount counts the document's final paragraph separator, which is why one is
    // subtracted.
    return text_too_long(text.characterCount() - 1, longest);
}

QString text_too_long(QStringView text) {
    qsizetype longest = 0;
    qsizetype start = 0;
    // Running i up to text.size() closes the last paragraph, which has no line end. For "ab\ncde",
    // i=2 gives 2 and then i=6 gives 3. "\r\n" leaves an empty paragraph between its two
    // characters.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == u'\n' || text[i] == u'\r' ||
            text[i] == QChar::ParagraphSeparator) {
            longest = std::max(longest, i - start);
            start = i + 1;
        }
    }
    return text_too_long(text.size(), longest);
}

std::optional<PaperFileContent> read_paper_file(const QString& path, QString* why_not) {
    const FileRead file = read_regular_file(path, max_paper_file_bytes);
    // A file that cannot be read is never parsed, so file.error explains it.
    auto content = file.ok() ? read_paper_bytes(file.bytes) : std::nullopt;
    if (content)
        content->file_name = QFileInfo(path).fileName();
    else if (why_not)
        *why_not =
            file.ok() ? QStringLiteral("it is no paper file (it has no header line)") : file.error;
    return content;
}
