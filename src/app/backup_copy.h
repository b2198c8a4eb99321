#pragma once

#include <QString>

// Copies a folder with everything in it to `to`, creating the folders on the
// way. Goes on past anything it cannot copy and returns whether all of it was
// copied. Linked folders are left out, so a link to a parent cannot make the
// copy endless.
bool copy_folder(const QString& from, const QString& to);

// The daily backup made at a moment (a day count): creates data_backup in the
// program folder, then copies data, when there is such a folder, into the
// moment's backup folder. A copy that cannot be made whole is removed again,
// so it takes no space and is never taken for a backup; the earlier backups
// stay. Returns an empty text, or what went wrong.
QString back_up_data(const QString& program_folder, double moment);
