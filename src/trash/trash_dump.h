#pragma once

#include "trash_scan.h"

#include <QLocale>

// One trashed paper in the dump text: when its file was last modified, when
// it was created, its title (only headers that have the field), its text and
// a separator; every line ends with CR LF.
QString trash_dump_piece(const QDateTime& modified, const TrashedPaper& paper, const QString& text,
                         const QLocale& locale = QLocale::system());

// The dump piece of a paper file's bytes, last modified at that moment;
// empty when they are no paper in the trash.
QString trash_dump_piece_of(const QByteArray& file_bytes, const QDateTime& modified,
                            const QLocale& locale = QLocale::system());

// The dump of every trashed paper of the data folder, in list order.
QString trash_dump_text(const QString& data_folder);

// Writes the dump as UTF-8 through a temporary file, so a dump that cannot
// be written whole leaves the file that was there. Returns an empty text, or
// what went wrong.
QString write_trash_dump(const QString& path, const QString& text);
