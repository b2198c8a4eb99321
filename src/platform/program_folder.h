#pragma once

#include <QString>

// The folder that holds every file of the program: $QUILLOMATIC_HOME when set,
// else the user's data folder (~/.local/share/Quillomatic on Linux). Paths are
// always built from it, never from the current folder.
QString program_folder();

// A path inside the program folder, such as "ini.ini" or "data".
QString program_path(const QString& name);
