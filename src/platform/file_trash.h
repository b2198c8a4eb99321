#pragma once

#include <QString>

// Moves a file to the desktop's trash, where the user can still get it back.
// Returns whether it went there; a file that cannot be trashed stays where it
// is rather than being erased for good.
bool move_file_to_trash(const QString& path);
