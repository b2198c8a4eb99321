/*
 * Builds a text dump of the papers in the trash and writes it to a file. trash_dump_text goes
 * through the data folder's files in modification order and reads each one up to the paper size
 * limit. Each file is parsed into a document whose header line decides whether it is a trashed
 * paper, and each trashed paper adds one formatted piece. Files that fail to read, or that are not
 * trashed papers, add nothing.
 */
#include "trash_dump.h"

#include "date_time.h"
#include "paper_file.h"
#include "regular_file.h"
#include "rtf.h"
#include "whole_file.h"

#include <QDir>

namespace {

const QString crlf = QStringLiteral("\r\n");

QString with_crlf(QString text) {
    return text.replace(u'\n', crlf);
}

} // namespace

QString trash_dump_piece(const QDateTime& modified, const TrashedPaper& paper, const QString& text,
                         const QLocale& locale) {
    QString piece = QStringLiteral("LAST MODIFIED : ") + date_time_text(modified, locale) + crlf;
    piece += QStringLiteral("CREARE DATE   : ") +
             date_time_text(from_day_count(paper.record.created), locale) + crlf;
    // Headers of 19 fields or fewer have no title, so the title line and the blank line after it
    // are left out.
    if (paper.field_count > 19)
        piece += QStringLiteral("TITLE         : ") + paper.record.title + crlf + crlf;
    piece += with_crlf(text) + crlf;
    // Two blank lines, a line of 58 dashes and two more blank lines separate one paper from the
    // next.
    piece += crlf + crlf + QString(58, u'-') + crlf + crlf + crlf;
    return piece;
}

QString trash_dump_piece_of(const QByteArray& file_bytes, const QDateTime& modified,
                            const QLocale& locale) {
    QTextDocument document;
    read_paper_document(file_bytes, document);
    const auto paper = trashed_paper(rtf::take_header_line(document));
    return paper ? trash_dump_piece(modified, *paper, rtf::plain_text(document), locale) : QString();
}

QString trash_dump_text(const QString& data_folder) {
    QString dump;
    for (const QFileInfo& info : files_by_modification(data_folder)) {
        const FileRead file = read_regular_file(info.filePath(), max_paper_file_bytes);
        if (file.ok())
            dump += trash_dump_piece_of(file.bytes, info.lastModified());
    }
    return dump;
}

QString write_trash_dump(const QString& path, const QString& text) {
    return write_whole_file(path, text.toUtf8());
}
