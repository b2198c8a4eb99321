#include "file_trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Qt 6.4 finding no trash folder to use still "trashes" the file: into the
// folders files and info under the current folder. Puts it back.
void undo_stray_trashing(const QString& path, const QString& stray) {
    const QFileInfo moved(stray);
    QFile::rename(moved.absoluteFilePath(), path);
    QDir current = QDir::current();
    current.remove(QStringLiteral("info/") + moved.fileName() + QStringLiteral(".trashinfo"));
    // Only when empty: these may be someone's own folders.
    current.rmdir(QStringLiteral("files"));
    current.rmdir(QStringLiteral("info"));
}

} // namespace

// Qt follows the freedesktop.org trash: the user's trash under the data home
// for files on the home file system, the volume's own trash folder otherwise,
// each file with its .trashinfo record.
bool move_file_to_trash(const QString& path) {
    // Qt makes the trash folder but not the data home it lies in, which a
    // fresh account may not have yet.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    QString in_trash;
    if (!QFile::moveToTrash(path, &in_trash))
        return false;
    if (QFileInfo(in_trash).isAbsolute())
        return true;
    undo_stray_trashing(path, in_trash);
    return false;
}
