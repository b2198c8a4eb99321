#pragma once

#include <QByteArray>
#include <QString>

// Replaces the script error log with the bytes: a reader sees the old log or
// the new one, never a mix. Returns an empty text, or what went wrong.
QString replace_script_log(const QString& path, const QByteArray& bytes);
