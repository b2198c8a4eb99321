#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Reading files that anybody may have put where the program looks: only
// regular files are read, never more than a limit, and nothing can make the
// read wait (a FIFO named like a paper or a picture would block an ordinary
// open for ever; a link to /dev/zero would never end).

struct FileRead {
    QByteArray bytes;
    // Empty when the file was read whole; else why it was not read at all.
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// Reads the whole file, which must be a regular file (a link to one is
// fine) of at most max_bytes.
FileRead read_regular_file(const QString& path, qint64 max_bytes);

// The first bytes of a regular file, up to count; fewer when it is shorter.
FileRead read_regular_file_start(const QString& path, qint64 count);

// Whether the path names a regular file, or a link to one.
bool is_regular_file(const QString& path);

// The names in a folder that are no valid UTF-8, shown with replacement
// characters where their bytes do not decode. Qt's own listings leave such
// names out, so they would otherwise be passed over without a word.
QStringList names_not_utf8(const QString& folder);

// "<n> MiB", for messages about limits.
QString mebibytes(qint64 bytes);
