#pragma once

#include <QByteArray>
#include <QString>

// Writes bytes to a file and forces them to the disk before returning, so a
// later rename cannot expose a file whose content is still in flight.
bool write_file_synced(const QString& path, const QByteArray& bytes);

// Replaces target by source in one step: a reader sees either the old or the
// new file, never a mix, even if the program dies in between.
bool replace_file(const QString& source, const QString& target);
