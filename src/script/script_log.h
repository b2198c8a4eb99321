#pragma once

#include <QByteArray>
#include <QString>

// Replaces the script error log with the bytes: a reader sees the old log or
// the new one, never a mix. Returns an empty text, or what went wrong.
QString replace_script_log(const QString& path, const QByteArray& bytes);
// Adds a line, ended by CR LF, to the end of the log, replacing it the same
// way. Returns an empty text, or what went wrong.
QString add_to_script_log(const QString& path, const QString& line);
