#include "whole_file.h"

#include <QDir>
#include <QSaveFile>

QString write_whole_file(const QString& path, const QByteArray& bytes) {
    // Unbuffered, so that a full disk shows in the byte count of the write
    // itself: buffered bytes refused at the commit would leave an empty file
    // where the old one was, with the commit reporting success.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) &&
        file.write(bytes) == bytes.size() && file.commit())
        return {};
    // A write cut short by a full disk sets no error of its own.
    const QString reason = file.error() == QFileDevice::NoError
                               ? QStringLiteral("only part of it could be written")
                               : file.errorString();
    return QStringLiteral("Cannot write \"%1\": %2").arg(QDir::toNativeSeparators(path), reason);
}
