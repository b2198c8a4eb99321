#pragma once

#include <QString>

// The folder that holds every file of the program: $QUILLOMATIC_HOME when set,
// else the user's data folder (~/.local/share/Quillomatic on Linux). Paths are
// always built from it, never from the current folder.
QString program_folder();

// Why program_folder() cannot be used as it stands, or an empty text:
// $QUILLOMATIC_HOME names a folder by bytes that are no UTF-8, which a path
// of the program cannot hold; it would silently become another folder.
QString program_folder_error();

// A path inside the program folder, such as "ini.ini" or "data".
QString program_path(const QString& name);

// The folder of the files that come with the program (translations, the script
// reference, samples), which the user never writes to. An installed program
// finds them in "../share/quillomatic" from its own folder, wherever it was
// installed; without that folder (the build tree) they lie beside the program.
QString shared_folder();

// The same for a program in program_dir.
QString shared_folder_of(const QString& program_dir);

// The folder of the program's plugins, found the same way: "../lib/quillomatic"
// from the program's folder when installed, else the program's folder.
QString plugin_folder();
QString plugin_folder_of(const QString& program_dir);
