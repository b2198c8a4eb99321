/*
 * Gives actions their shortcuts only while a widget has keyboard focus, or while its window is
 * active, depending on in_use. It restores them when that state returns. An event filter on the
 * widget drives arming.
 */
#include "shortcuts_in_use.h"

#include <QAction>
#include <QFocusEvent>
#include <QWidget>

ShortcutsInUse::ShortcutsInUse(QWidget* widget, InUse in_use, Shortcuts shortcuts)
    : QObject(widget), in_use_(in_use), shortcuts_(std::move(shortcuts)) {
    widget->installEventFilter(this);
    // A widget that already has focus or is active gets no event to arm it, so it is armed here.
    if (in_use == InUse::keyboard ? widget->hasFocus() : widget->isActiveWindow())
        arm(true);
}

void ShortcutsInUse::arm(bool on) {
    // Repeated events that do not change the state leave the actions untouched.
    if (armed_ == on)
        return;
    armed_ = on;
    for (const auto& [action, shortcut] : shortcuts_)
        action->setShortcut(on ? shortcut : QKeySequence());
}

bool ShortcutsInUse::eventFilter(QObject*, QEvent* event) {
    const bool keyboard = in_use_ == InUse::keyboard;
    switch (event->type()) {
    case QEvent::FocusIn:
        if (keyboard)
            arm(true);
        break;
    case QEvent::FocusOut:
        // Focus lost to a popup, such as a menu, keeps the shortcuts, so the menu's own entries
        // still work.
        if (keyboard && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            arm(false);
        break;
    case QEvent::WindowActivate:
        if (!keyboard)
            arm(true);
        break;
    case QEvent::WindowDeactivate:
        if (!keyboard)
            arm(false);
        break;
    default:
        break;
    }
    // Returning false lets the widget handle every event as usual.
    return false;
}
