/*
 * Grabs a global hot key on X11 through XCB and turns its presses into activated().
 * register_hotkey maps the virtual key to a keysym, then to every keycode carrying it, and asks
 * for one passive grab per root window, keycode and lock state. grab_all checks each request and
 * keeps the granted ones in grabs_, which unregister_hotkey releases and the native event filter
 * searches. A press counts when it hits a held grab and its Shift, Control and Alt bits equal
 * modifiers_.
 */
#include "global_hotkey_xcb.h"

#include "global_hotkey_native.h"
#include "keysym_of_virtual_key.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr xcb_keysym_t num_lock_keysym = 0xff7f; // XK_Num_Lock

// The modifiers a press must carry; locks and mouse buttons are left out.
constexpr std::uint16_t chord_modifiers =
    XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;

template <typename T> using XcbReply = std::unique_ptr<T, decltype(&std::free)>;
using KeySymbols = std::unique_ptr<xcb_key_symbols_t, decltype(&xcb_key_symbols_free)>;

// Alt is taken to be Mod1. For example, ctrl|shift (6) gives Control|Shift; bits other than 1, 2
// and 4 are dropped.
std::uint16_t x11_modifiers(int modifiers) {
    std::uint16_t mask = 0;
    if (modifiers & GlobalHotkey::alt)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & GlobalHotkey::ctrl)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & GlobalHotkey::shift)
        mask |= XCB_MOD_MASK_SHIFT;
    return mask;
}

std::vector<xcb_window_t> roots_of(xcb_connection_t* connection) {
    std::vector<xcb_window_t> roots;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem;
         xcb_screen_next(&it))
        roots.push_back(it.data->root);
    return roots;
}

// Every keycode that carries the keysym, shifted or not.
std::vector<xcb_keycode_t> keycodes_of(xcb_key_symbols_t* symbols, xcb_keysym_t keysym) {
    std::vector<xcb_keycode_t> keycodes;
    const XcbReply<xcb_keycode_t> list(xcb_key_symbols_get_keycode(symbols, keysym), &std::free);
    // The list ends at XCB_NO_SYMBOL; a null list, for a keysym on no key, gives no keycodes.
    for (const xcb_keycode_t* code = list.get(); code && *code != XCB_NO_SYMBOL; ++code)
        keycodes.push_back(*code);
    return keycodes;
}

// The modifier bit the keyboard map gives Num Lock (usually Mod2); 0 if none.
std::uint16_t num_lock_mask(xcb_connection_t* connection, xcb_key_symbols_t* symbols) {
    const std::vector<xcb_keycode_t> num_lock = keycodes_of(symbols, num_lock_keysym);
    const XcbReply<xcb_get_modifier_mapping_reply_t> mapping(
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr),
        &std::free);
    // Without the mapping, Num Lock counts as absent and only the Caps Lock states get grabbed.
    if (!mapping)
        return 0;
    const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(mapping.get());
    const int per_modifier = mapping->keycodes_per_modifier;
    // The mapping has eight rows (Shift, Lock, Control, Mod1 to Mod5), each keycodes_per_modifier
    // long, and the row index is the mask bit. So Num Lock in row 4 gives 1 << 4, the mask of
    // Mod2.
    for (int modifier = 0; modifier < 8; ++modifier) {
        const xcb_keycode_t* first = keycodes + modifier * per_modifier;
        if (std::find_first_of(first, first + per_modifier, num_lock.begin(), num_lock.end()) !=
            first + per_modifier)
            return std::uint16_t(1u << modifier);
    }
    return 0;
}

// X matches a passive grab against the exact modifier state, so each on/off combination of the
// locks needs its own grab: four with Num Lock mapped, two without.
std::vector<std::uint16_t> lock_states(std::uint16_t num_lock) {
    if (num_lock == 0)
        return {0, XCB_MOD_MASK_LOCK};
    return {0, XCB_MOD_MASK_LOCK, num_lock, std::uint16_t(num_lock | XCB_MOD_MASK_LOCK)};
}

} // namespace

XcbGlobalHotkey::XcbGlobalHotkey(xcb_connection_t* connection, QObject* parent)
    : GlobalHotkey(parent), connection_(connection) {
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installNativeEventFilter(this);
}

XcbGlobalHotkey::~XcbGlobalHotkey() {
    unregister_hotkey();
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool XcbGlobalHotkey::register_hotkey(int virtual_key, int modifiers) {
    // Done first so a failed registration leaves nothing grabbed.
    unregister_hotkey();
    const xcb_keysym_t keysym = keysym_of_virtual_key(virtual_key);
    if (!connection_ || keysym == 0)
        return false;
    const KeySymbols symbols(xcb_key_symbols_alloc(connection_), &xcb_key_symbols_free);
    if (!symbols)
        return false;
    // Stored before grabbing because the event filter compares presses against it.
    modifiers_ = x11_modifiers(modifiers);
    const std::vector<xcb_keycode_t> keycodes = keycodes_of(symbols.get(), keysym);
    const std::vector<std::uint16_t> locks = lock_states(num_lock_mask(connection_, symbols.get()));
    // There is one entry per root, keycode and lock state, so one screen, two keycodes and four
    // lock states make eight grabs.
    std::vector<Grab> wanted;
    for (const xcb_window_t root : roots_of(connection_)) {
        for (const xcb_keycode_t keycode : keycodes) {
            for (const std::uint16_t lock : locks)
                wanted.push_back({root, keycode, std::uint16_t(modifiers_ | lock)});
        }
    }
    // The list is empty when no key of the current map carries the keysym; that case fails without
    // sending any request.
    return !wanted.empty() && grab_all(wanted);
}

// All or nothing: a combination held in some lock states only would work or
// not depending on a light on the keyboard.
bool XcbGlobalHotkey::grab_all(const std::vector<Grab>& wanted) {
    // Every request goes out before any is checked, so the checks do not wait on each grab in
    // turn.
    std::vector<xcb_void_cookie_t> cookies;
    for (const Grab& grab : wanted) {
        cookies.push_back(xcb_grab_key_checked(connection_, false, grab.root, grab.modifiers,
                                               grab.keycode, XCB_GRAB_MODE_ASYNC,
                                               XCB_GRAB_MODE_ASYNC));
    }
    bool all_granted = true;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        // BadAccess here means another client holds the combination.
        const XcbReply<xcb_generic_error_t> error(xcb_request_check(connection_, cookies[i]),
                                                  &std::free);
        if (error)
            all_granted = false;
        else
            grabs_.push_back(wanted[i]);
    }
    if (!all_granted)
        unregister_hotkey();
    return all_granted;
}

void XcbGlobalHotkey::unregister_hotkey() {
    // Registration never grabs without a connection, so this also keeps xcb calls off a null
    // connection.
    if (grabs_.empty())
        return;
    for (const Grab& grab : grabs_)
        xcb_ungrab_key(connection_, grab.keycode, grab.root, grab.modifiers);
    // xcb_ungrab_key is only queued; flushing makes the release take effect now.
    xcb_flush(connection_);
    grabs_.clear();
}

// A key grab reports presses with the grab window as event, so window is compared with the grab's
// root.
bool XcbGlobalHotkey::holds(std::uint32_t window, std::uint8_t keycode) const {
    return std::any_of(grabs_.begin(), grabs_.end(), [&](const Grab& grab) {
        return grab.root == window && grab.keycode == keycode;
    });
}

bool XcbGlobalHotkey::nativeEventFilter(const QByteArray& event_type, void* message, qintptr*) {
    // Qt's xcb platform labels its events with this type; anything else is not an X11 event.
    if (grabs_.empty() || event_type != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client, so it is masked off to read the type.
    if ((event->response_type & ~0x80) != XCB_KEY_PRESS)
        return false;
    const auto* press = static_cast<const xcb_key_press_event_t*>(message);
    if (!holds(press->event, press->detail) || (press->state & chord_modifiers) != modifiers_)
        return false;
    // Acting on the key is left to the event loop, outside Qt's handling of
    // the native event, as other input is.
    QMetaObject::invokeMethod(this, &GlobalHotkey::activated, Qt::QueuedConnection);
    // Returning true keeps Qt from handling the press any further.
    return true;
}

std::unique_ptr<GlobalHotkey> create_native_global_hotkey(QObject* parent) {
    // The connection stays null off X11, giving a backend whose registrations all fail.
    xcb_connection_t* connection = nullptr;
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>())
            connection = x11->connection();
    }
    return std::make_unique<XcbGlobalHotkey>(connection, parent);
}
