/*
 * Asks the X server whether a compositing manager runs, through the xcb connection that Qt's X11
 * platform integration exposes. With no GUI application or no X11 connection, the answer is false.
 * Otherwise it interns the manager's selection atom and asks the server whether any window owns
 * it.
 */
#include "compositing.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// xcb replies are allocated with malloc and must be released with free; tying each to a unique_ptr
// releases it on every return path.
template <typename T> using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

xcb_connection_t* x11_connection() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return nullptr;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

} // namespace

bool compositing_manager_running() {
    xcb_connection_t* connection = x11_connection();
    if (!connection)
        return false;
    // A compositing manager owns the selection "_NET_WM_CM_S<screen number>"
    // while it runs.
    const int screen = 0;
    const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
    const XcbReply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 1, std::uint16_t(name.size()), name.c_str()),
            nullptr),
        &std::free);
    // The atom is interned with only_if_exists set, so a name no client ever created yields
    // XCB_ATOM_NONE, and no manager can own it.
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    const XcbReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom),
                                      nullptr),
        &std::free);
    return owner && owner->owner != XCB_WINDOW_NONE;
}
