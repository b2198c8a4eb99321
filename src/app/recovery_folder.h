#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// The recovery folder holds a copy of every paper with changes its paper file
// does not have yet (named by the paper id, in the paper file format), and
// one copy of the picture papers' settings entries ("pictures", one entry a
// line). At start, what is found there, and what interrupted saves left in
// the program folder, decides where each paper is read from.

QString recovery_folder_of(const QString& program_folder);
QString pictures_copy_name();
QByteArray pictures_copy_bytes(const QStringList& entries);
// The entries of a copy of the picture papers; none when it cannot be read.
QStringList read_pictures_copy(const QString& path);

// A recovery copy against its paper file (none: there is no paper file).
enum class CopyFate {
    recover,    // newer than the paper file: what the user last saw
    stale,      // the paper file was written after it
    unreadable, // kept aside, never deleted
};
CopyFate copy_fate(bool whole, const QDateTime& copy_modified,
                   const std::optional<QDateTime>& paper_file_modified);

// A temporary file of an interrupted save against the newest of the paper
// file and its recovery copy (none: neither exists).
enum class TempFate {
    recover, // a whole paper file, newer than anything else of the paper
    remove,
};
TempFate temp_fate(bool whole, const QDateTime& temp_modified,
                   const std::optional<QDateTime>& newest_other);

struct Recovery {
    // Paper id to the recovery copy to read the paper from.
    QHash<QString, QString> papers;
    // The copy of the picture papers' entries to read them from, or empty.
    QString pictures;
    // What was done with leftovers, for the user.
    QStringList leftovers;
};

// Sorts out the recovery folder and the temporary files in the program
// folder: whole temporary files newer than everything else of their paper
// become its recovery copy, other temporary files go, stale copies go,
// copies that cannot be read are moved to "unreadable" in the recovery
// folder. Returns the copies to read papers from.
Recovery prepare_recovery(const QString& program_folder);
