#include "autostart.h"

#include "desktop_entry.h"
#include "file_replace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The user's configuration folder; a relative XDG_CONFIG_HOME is not valid
// and counts as unset.
QString config_home() {
    const QString configured = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (QDir::isAbsolutePath(configured))
        return configured;
    return QDir::home().filePath(QStringLiteral(".config"));
}

// The folder of this run when QUILLOMATIC_HOME chose it, made absolute
// because the session starts the program from a folder of its own.
QString chosen_home() {
    const QString home = qEnvironmentVariable("QUILLOMATIC_HOME");
    return home.isEmpty() ? QString() : QFileInfo(home).absoluteFilePath();
}

} // namespace

QString autostart_entry_path() {
    return QDir(config_home()).filePath(QStringLiteral("autostart/Quillomatic.desktop"));
}

bool autostart_exists() {
    return QFileInfo::exists(autostart_entry_path());
}

bool create_autostart() {
    const QString path = autostart_entry_path();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    const QByteArray text =
        autostart_entry_text(QCoreApplication::applicationFilePath(), chosen_home()).toUtf8();
    // The launcher only reads names ending in ".desktop", so a temporary file
    // left by a crash is never taken for the entry.
    const QString temp_path = path + QStringLiteral(".tmp");
    if (write_file_synced(temp_path, text) && replace_file(temp_path, path))
        return true;
    QFile::remove(temp_path);
    return false;
}

bool remove_autostart() {
    const QString path = autostart_entry_path();
    return QFile::remove(path) || !QFileInfo::exists(path);
}
