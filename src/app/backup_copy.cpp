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

bool back_up_data(const QString& program_folder, double moment) {
    const QDir folder(program_folder);
    folder.mkpath(QStringLiteral("data_backup"));
    const QString data = folder.filePath(QStringLiteral("data"));
    const QString target = backup_folder(program_folder, moment);
    if (!QFileInfo(data).isDir() || target.isEmpty())
        return false;
    return copy_folder(data, target);
}
