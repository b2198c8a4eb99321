#pragma once

#include <QString>

// One argument of a desktop entry's Exec key, quoted so that a launcher hands
// it to the program unchanged: "%" doubled, arguments with characters a shell
// would treat specially put in double quotes, then the value escapes
// applied, which is why a "$" in quotes ends up as "\\$".
QString desktop_exec_argument(const QString& argument);

// The autostart entry that starts program_file, and is skipped once that file
// is gone; when home is not empty the program gets it as QUILLOMATIC_HOME.
QString autostart_entry_text(const QString& program_file, const QString& home);
