#pragma once

#include <QString>

// "Quillomatic ver." followed directly by the version: the tray tip and the
// answer to --version.
inline QString version_caption() {
    return QStringLiteral("Quillomatic ver.") + QStringLiteral(QUILLOMATIC_VERSION);
}
