#include "trash_scan.h"

#include "comma_text.h"
#include "date_time.h"
#include "paper_file.h"
#include "paper_header.h"
#include "regular_file.h"
#include "rtf.h"

#include <QDir>
#include <QTextBlock>

namespace {

// Enough for the tables, the header and the first line of most papers; longer
// ones are read again from a prefix twice as long. Parsing costs by the byte,
// so a small first reading lists a folder of thousands of papers fastest.
constexpr qint64 first_prefix = 512;

QString first_line_of(const QTextBlock& block) {
    if (!block.isValid())
        return {};
    const QString text = block.text();
    return text.left(text.indexOf(QChar::LineSeparator));
}

// The headline when the bytes hold it whole: the second paragraph of the
// document is complete once a third one has begun, or at the end of the file.
std::optional<PaperHeadline> headline_of(QByteArrayView bytes, bool whole_file) {
    QTextDocument document;
    read_paper_document(bytes, document);
    if (!whole_file && document.blockCount() < 3)
        return std::nullopt;
    const QTextBlock header = document.begin();
    return PaperHeadline{header.text(), first_line_of(header.next())};
}

} // namespace

std::optional<TrashedPaper> trashed_paper(const QString& header_line) {
    const QStringList fields = read_comma_text(header_line);
    if (fields.size() <= 11)
        return std::nullopt;
    const auto record = read_header_line(header_line);
    if (!record || record->visible)
        return std::nullopt;
    return TrashedPaper{*record, fields.size()};
}

void read_paper_document(QByteArrayView bytes, QTextDocument& document) {
    if (rtf::read(bytes, document) == rtf::ReadStatus::not_rtf)
        document.setPlainText(QString::fromUtf8(bytes));
}

std::optional<PaperHeadline> read_headline(const QString& path) {
    for (qint64 wanted = first_prefix;; wanted = qMin(2 * wanted, max_paper_file_bytes)) {
        const FileRead prefix = read_regular_file_start(path, wanted);
        if (!prefix.ok())
            return std::nullopt;
        const bool whole_file = prefix.bytes.size() < wanted;
        if (auto headline = headline_of(prefix.bytes, whole_file))
            return headline;
        // No paper file is larger: no header line is coming.
        if (wanted == max_paper_file_bytes)
            return std::nullopt;
    }
}

QFileInfoList files_by_modification(const QString& data_folder) {
    return QDir(data_folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Time | QDir::Reversed);
}

QString trash_line_text(double created, const QString& first_line) {
    return format_date_time(QStringLiteral("yyyy.mm.dd hh:nn  :  "), from_day_count(created)) +
           first_line;
}

QList<TrashEntry> scan_trash(const QString& data_folder) {
    QList<TrashEntry> entries;
    for (const QFileInfo& info : files_by_modification(data_folder)) {
        const auto headline = read_headline(info.filePath());
        if (!headline)
            continue;
        if (const auto paper = trashed_paper(headline->header))
            entries.append(
                {info.filePath(), trash_line_text(paper->record.created, headline->first_line)});
    }
    return entries;
}
