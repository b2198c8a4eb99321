#pragma once

#include <QString>
#include <QStringList>

// Copies a folder with its files and folders to `to`, creating the folders
// on the way. Goes on past anything it cannot copy and returns whether all of
// it was copied. Linked folders are left out, so a link to a parent cannot
// make the copy endless; so is what is neither a folder nor a regular file
// (a FIFO, a device), which left_out lists.
bool copy_folder(const QString& from, const QString& to, QStringList* left_out = nullptr);

struct BackupResult {
    QString error; // empty when the backup was made
    QStringList left_out;
};

// The daily backup made at a moment (a day count): creates data_backup in the
// program folder, then copies data, when there is such a folder, into the
// moment's backup folder. A copy that cannot be made whole is removed again,
// so it takes no space and is never taken for a backup; the earlier backups
// stay.
BackupResult back_up_data(const QString& program_folder, double moment);
