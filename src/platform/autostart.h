#pragma once

#include <QString>

// Starting the program when the user logs on. The entry starts this program
// file, and keeps the program folder when QUILLOMATIC_HOME chose it. It exists
// independently of the program, which only makes or removes it on request.

// Where the entry lives, whether or not it exists.
QString autostart_entry_path();

bool autostart_exists();

// Writes the entry, replacing one that exists. False when it could not be
// written; a failed write leaves no half-written entry behind.
bool create_autostart();

// Removes the entry. True when no entry remains.
bool remove_autostart();
