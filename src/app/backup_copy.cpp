#include "backup_copy.h"

#include "timer_duties.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool copy_folder(const QString& from, const QString& to) {
    if (!QDir().mkpath(to))
        return false;
    bool all = true;
    const QFileInfoList entries = QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                           QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir() && entry.isSymLink())
            continue;
        if (entry.isDir())
            all = copy_folder(entry.filePath(), target) && all;
        else
            all = QFile::copy(entry.filePath(), target) && all;
    }
    return all;
}

QString back_up_data(const QString& program_folder, double moment) {
    const QDir folder(program_folder);
    folder.mkpath(QStringLiteral("data_backup"));
    const QString data = folder.filePath(QStringLiteral("data"));
    const QString target = backup_folder(program_folder, moment);
    if (!QFileInfo(data).isDir() || target.isEmpty())
        return {};
    if (copy_folder(data, target))
        return {};
    QDir(target).removeRecursively();
    return QStringLiteral("The papers could not all be copied to %1 (is the disk full?). The "
                          "incomplete copy was removed; earlier backups stay.")
        .arg(QDir::toNativeSeparators(QFileInfo(target).fileName()));
}
