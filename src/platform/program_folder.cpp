/*
 * Builds the program's paths. The program folder comes from $QUILLOMATIC_HOME or the user's data
 * location. The shared and plugin folders are found relative to the executable's folder, falling
 * back to that folder itself.
 */
#include "program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString program_folder() {
    const QString home = qEnvironmentVariable("QUILLOMATIC_HOME");
    // A variable that is set but empty counts as unset.
    if (!home.isEmpty())
        return QDir(home).absolutePath();
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Quillomatic"));
}

QString program_folder_error() {
    const QByteArray home = qgetenv("QUILLOMATIC_HOME");
    // A round trip exposes bytes that are not UTF-8: a lone byte 0xE9 decodes to U+FFFD, which
    // encodes back as EF BF BD, so the arrays differ; an unset variable gives two empty arrays and
    // no error.
    if (QString::fromUtf8(home).toUtf8() == home)
        return {};
    return QStringLiteral("cannot use the program folder QUILLOMATIC_HOME=%1: its name is not "
                          "valid UTF-8")
        .arg(QString::fromUtf8(home));
}

QString program_path(const QString& name) {
    return QDir(program_folder()).filePath(name);
}

namespace {

// The installed folder at that path from the program's folder, or the
// program's folder itself when there is none (the build tree).
QString installed_or_beside(const QString& program_dir, const QString& installed_path) {
    const QDir program(program_dir);
    const QString installed = program.filePath(installed_path);
    // For a program in /usr/bin with /usr/share/quillomatic present, cleanPath turns
    // /usr/bin/../share/quillomatic into /usr/share/quillomatic.
    return QFileInfo(installed).isDir() ? QDir::cleanPath(installed) : program.absolutePath();
}

} // namespace

QString shared_folder() {
    return shared_folder_of(QCoreApplication::applicationDirPath());
}

QString shared_folder_of(const QString& program_dir) {
    return installed_or_beside(program_dir, QStringLiteral("../share/quillomatic"));
}

QString plugin_folder() {
    return plugin_folder_of(QCoreApplication::applicationDirPath());
}

QString plugin_folder_of(const QString& program_dir) {
    return installed_or_beside(program_dir, QStringLiteral("../lib/quillomatic"));
}
