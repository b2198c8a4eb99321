#include "script_log.h"

#include <QFile>
#include <QSaveFile>

QString replace_script_log(const QString& path, const QByteArray& bytes) {
    // Unbuffered, so that a full disk shows in the count of the write itself
    // and the old log stays in place.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) &&
        file.write(bytes) == bytes.size() && file.commit())
        return {};
    return QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString());
}

QString add_to_script_log(const QString& path, const QString& line) {
    QFile log(path);
    // The log holds one report: anything larger is no log of ours.
    constexpr qint64 largest_log = 1 << 20;
    const QByteArray before = log.open(QIODevice::ReadOnly) ? log.read(largest_log) : QByteArray();
    return replace_script_log(path, before + line.toUtf8() + "\r\n");
}
