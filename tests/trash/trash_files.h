#pragma once

#include "date_time.h"
#include "paper_file.h"
#include "paper_header.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTextCursor>

// A paper file written as the program writes it, with its modification time
// set, so the trash's order can be arranged.
inline QString write_paper(const QString& folder, const QDateTime& created, bool visible,
                           const QString& text, const QDateTime& modified) {
    PaperRecord record;
    record.created = to_day_count(created);
    record.visible = visible;
    QTextDocument body;
    QTextCursor(&body).insertText(text);
    const QString path = QDir(folder).filePath(paper_id(created));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(paper_file_bytes(record, body, {})) < 0 ||
        !file.flush() || !file.setFileTime(modified, QFileDevice::FileModificationTime))
        return {};
    return path;
}

inline bool write_bytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
