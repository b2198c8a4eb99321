#include "program_folder.h"

#include <QDir>
#include <QStandardPaths>

QString program_folder() {
    const QString home = qEnvironmentVariable("QUILLOMATIC_HOME");
    if (!home.isEmpty())
        return QDir(home).absolutePath();
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Quillomatic"));
}

QString program_path(const QString& name) {
    return QDir(program_folder()).filePath(name);
}
