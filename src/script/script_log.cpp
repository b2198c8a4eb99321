#include "script_log.h"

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
