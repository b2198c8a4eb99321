#include "paper_file.h"

#include "file_replace.h"
#include "paper_header.h"
#include "rtf.h"

#include <QDir>
#include <QFile>

QByteArray paper_file_bytes(const PaperRecord& record, const QTextDocument& body,
                            const QTextCharFormat& header_format) {
    std::unique_ptr<QTextDocument> document(body.clone());
    rtf::insert_header_line(*document, build_header_line(record), header_format);
    return rtf::write(*document);
}

bool save_paper_file(const QString& paper_id, const QByteArray& bytes, const QString& data_folder,
                     const QString& temp_folder) {
    if (!QDir().mkpath(data_folder))
        return false;
    const QString temp_path = QDir(temp_folder).filePath(paper_id + QStringLiteral("_temp"));
    if (!write_file_synced(temp_path, bytes))
        return false;

    QFile written(temp_path);
    if (!written.open(QIODevice::ReadOnly) || written.size() != bytes.size())
        return false;
    if (!written.readAll().contains("rtf"))
        return false;
    written.close();
    return replace_file(temp_path, QDir(data_folder).filePath(paper_id));
}

std::optional<PaperFileContent> read_paper_bytes(const QByteArray& bytes) {
    auto document = std::make_unique<QTextDocument>();
    if (rtf::read(bytes, *document) == rtf::ReadStatus::not_rtf)
        document->setPlainText(QString::fromUtf8(bytes));
    const QString header = rtf::take_header_line(*document);
    if (header.isEmpty())
        return std::nullopt;
    auto record = read_header_line(header);
    if (!record)
        return std::nullopt;
    return PaperFileContent{*record, std::move(document)};
}

std::optional<PaperFileContent> read_paper_file(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return read_paper_bytes(file.readAll());
}
