#pragma once

#include "global_hotkey.h"

#include <QAbstractNativeEventFilter>

#include <cstdint>
#include <vector>

struct xcb_connection_t;

// The hot key of an X11 display. The key is grabbed on every root window,
// once for each state of Num Lock and Caps Lock so that neither lock gets in
// the way; its presses arrive through the application's native event filter.
// Qt hands that filter the events of its own connection only, so activated()
// comes only from a hot key on that connection; one on another connection
// still holds its combination against everyone else.
class XcbGlobalHotkey : public GlobalHotkey, private QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // With no connection (no X11 display) every registration fails. The
    // connection must outlive this object.
    explicit XcbGlobalHotkey(xcb_connection_t* connection, QObject* parent = nullptr);
    ~XcbGlobalHotkey() override;

    bool register_hotkey(int virtual_key, int modifiers) override;
    void unregister_hotkey() override;

private:
    struct Grab {
        std::uint32_t root;
        std::uint8_t keycode;
        std::uint16_t modifiers;
    };

    bool grab_all(const std::vector<Grab>& wanted);
    bool holds(std::uint32_t window, std::uint8_t keycode) const;
    bool nativeEventFilter(const QByteArray& event_type, void* message, qintptr* result) override;

    xcb_connection_t* connection_;
    std::vector<Grab> grabs_;
    std::uint16_t modifiers_ = 0; // the X11 modifier mask the user holds down
};
