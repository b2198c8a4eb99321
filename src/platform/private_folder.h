#pragma once

#include <QString>

// Notes, settings and the scrambled online password are nobody else's
// business: the program keeps them where only this user can read them.

// Files and folders the process creates from now on are open to this user
// alone (0600 and 0700).
void make_new_files_private();

// Makes sure the program folder exists, belongs to this user and is closed to
// everyone else: a missing folder is created so, a folder of ours that is
// open to others is closed. A folder that belongs to someone else, or that
// would be created where someone else could replace it, is refused: its
// owner could read every note or hand the program papers of his own.
// Returns why the folder cannot be used, or an empty text.
QString make_private_folder(const QString& folder);
