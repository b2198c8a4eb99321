/*
 * Backs up the data folder by copying it into a backup folder named for the moment. copy_folder
 * recurses through folders and keeps going past failures. back_up_data removes the target folder
 * again when any copy failed.
 */
#include "backup_copy.h"

#include "timer_duties.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool copy_folder(const QString& from, const QString& to, QStringList* left_out) {
    if (!QDir().mkpath(to))
        return false;
    bool all = true;
    const QFileInfoList entries = QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                           QDir::System | QDir::NoDotAndDotDot);
    // Each copy is made before `&& all` is read, so one failed copy never skips the entries after
    // it.
    for (const QFileInfo& entry : entries) {
        const QString target = QDir(to).filePath(entry.fileName());
        // A linked folder falls through every branch and is neither copied nor listed in left_out.
        // A link to a file passes isFile, so it is copied as a file.
        if (entry.isDir() && !entry.isSymLink())
            all = copy_folder(entry.filePath(), target, left_out) && all;
        else if (entry.isFile())
            all = QFile::copy(entry.filePath(), target) && all;
        // Copying a FIFO or a device would wait, or never end.
        else if (!entry.isDir() && left_out)
            left_out->append(entry.filePath());
    }
    return all;
}

BackupResult back_up_data(const QString& program_folder, double moment) {
    const QDir folder(program_folder);
    folder.mkpath(QStringLiteral("data_backup"));
    const QString data = folder.filePath(QStringLiteral("data"));
    const QString target = backup_folder(program_folder, moment);
    BackupResult result;
    // When there is no data folder or no target name, the result is returned with an empty error;
    // nothing is copied.
    if (!QFileInfo(data).isDir() || target.isEmpty())
        return result;
    if (copy_folder(data, target, &result.left_out))
        return result;
    // Only a failed copy is removed. Entries put in left_out do not make copy_folder return false,
    // so such a backup is kept.
    QDir(target).removeRecursively();
    result.error =
        QStringLiteral("The papers could not all be copied to %1 (is the disk full?). The "
                       "incomplete copy was removed; earlier backups stay.")
            .arg(QDir::toNativeSeparators(QFileInfo(target).fileName()));
    return result;
}
