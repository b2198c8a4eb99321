/*
 * Un-minimizes, raises and activates a Qt window, returning early when it already has the focus.
 */
#include "foreground.h"

#include <QGuiApplication>
#include <QWindow>

bool force_foreground(QWindow* window) {
    if (!window)
        return false;
    if (window->windowStates() & Qt::WindowMinimized)
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    if (QGuiApplication::focusWindow() == window)
        return true;
    window->raise();
    window->requestActivate();
    // Activation can be granted later, so this reports the state right after the request.
    return window->isActive();
}
