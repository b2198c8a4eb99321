/*
 * Decides from QT_QPA_PLATFORM whether Qt will show windows, looking only at the first platform
 * when several are listed, as in "wayland;xcb".
 */
#include "display.h"

#include <QByteArrayList>
#include <QtGlobal>

bool display_available() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM").split(';').first();
    if (platform == "offscreen" || platform == "minimal")
        return false;
    // This also covers variants such as "wayland-egl".
    if (platform.startsWith("wayland"))
        return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (platform.isEmpty() || platform == "xcb")
        return !qEnvironmentVariableIsEmpty("DISPLAY");
    return true; // a frame buffer or a remote screen
}
