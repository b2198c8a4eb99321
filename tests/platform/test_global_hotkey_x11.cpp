// The hot key on a real X display. ctest runs offscreen, so this one is run by
// hand on an X server with xdotool at hand, for example:
//     ../shared/tools/desktop start :55
//     DISPLAY=:55 QT_QPA_PLATFORM=xcb build/tests/test_global_hotkey_x11
// It presses keys on that display and toggles Num Lock and Caps Lock there.
#include "global_hotkey.h"
#include "global_hotkey_xcb.h"

#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

namespace {

constexpr int f9 = 120;
constexpr int ctrl_alt = GlobalHotkey::ctrl | GlobalHotkey::alt;
constexpr int ctrl_shift = GlobalHotkey::ctrl | GlobalHotkey::shift;
constexpr xcb_keysym_t f9_keysym = 0xffc6;

bool press(const QString& keys) {
    return QProcess::execute("xdotool", {"key", keys}) == 0;
}

} // namespace

class TestGlobalHotkeyX11 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void press_data();
    void press();
    void combination_held_by_another_client_is_refused();
    void refused_registration_keeps_no_grab();
    void release_on_unregister_and_destruction();

private:
    // The lock modifiers on now, read from the server.
    std::uint16_t lock_state() const;
    // A second client: "another program" that wants the same keys.
    xcb_connection_t* other = nullptr;
};

void TestGlobalHotkeyX11::initTestCase() {
    if (QGuiApplication::platformName() != "xcb")
        QFAIL("run me on an X display: DISPLAY=:N QT_QPA_PLATFORM=xcb");
    if (QStandardPaths::findExecutable("xdotool").isEmpty())
        QFAIL("xdotool is needed to press the keys");
    other = xcb_connect(nullptr, nullptr);
    QVERIFY(!xcb_connection_has_error(other));
}

void TestGlobalHotkeyX11::cleanupTestCase() {
    if (other)
        xcb_disconnect(other);
}

std::uint16_t TestGlobalHotkeyX11::lock_state() const {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    xcb_query_pointer_reply_t* reply =
        xcb_query_pointer_reply(other, xcb_query_pointer(other, root), nullptr);
    const std::uint16_t state = reply ? reply->mask & (XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2) : 0;
    std::free(reply);
    return state;
}

void TestGlobalHotkeyX11::press_data() {
    QTest::addColumn<int>("virtual_key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("locks"); // keys toggled on before, and off after
    QTest::addColumn<uint>("lock_mask");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("activations");
    const uint num_lock = XCB_MOD_MASK_2;
    const uint caps_lock = XCB_MOD_MASK_LOCK;
    // Not Ctrl+Alt+F9: the usual X keyboard map turns Ctrl+Alt+F1..F12 into
    // console switches, which the server keeps to itself.
    QTest::newRow("ctrl+shift+F9") << f9 << ctrl_shift << "" << 0u << "ctrl+shift+F9" << 1;
    QTest::newRow("with Num Lock")
        << f9 << ctrl_shift << "Num_Lock" << num_lock << "ctrl+shift+F9" << 1;
    QTest::newRow("with Caps Lock")
        << f9 << ctrl_shift << "Caps_Lock" << caps_lock << "ctrl+shift+F9" << 1;
    QTest::newRow("with both locks") << f9 << ctrl_shift << "Num_Lock Caps_Lock"
                                     << (num_lock | caps_lock) << "ctrl+shift+F9" << 1;
    QTest::newRow("alt+A") << 0x41 << int(GlobalHotkey::alt) << "" << 0u << "alt+a" << 1;
    QTest::newRow("ctrl+; (OEM_1)")
        << 0xba << int(GlobalHotkey::ctrl) << "" << 0u << "ctrl+semicolon" << 1;
    QTest::newRow("ctrl+F9 only") << f9 << ctrl_shift << "" << 0u << "ctrl+F9" << 0;
    QTest::newRow("one modifier more") << f9 << ctrl_shift << "" << 0u << "ctrl+shift+alt+F9" << 0;
    QTest::newRow("another key") << f9 << ctrl_shift << "" << 0u << "ctrl+shift+F10" << 0;
}

void TestGlobalHotkeyX11::press() {
    QFETCH(int, virtual_key);
    QFETCH(int, modifiers);
    QFETCH(QString, locks);
    QFETCH(uint, lock_mask);
    QFETCH(QString, keys);
    QFETCH(int, activations);
    const auto hotkey = GlobalHotkey::create();
    QSignalSpy activated(hotkey.get(), &GlobalHotkey::activated);
    QVERIFY(hotkey->register_hotkey(virtual_key, modifiers));
    for (const QString& lock : locks.split(' ', Qt::SkipEmptyParts))
        QVERIFY(::press(lock));
    const std::uint16_t state = lock_state();
    QVERIFY(::press(keys));
    QTest::qWait(300);
    for (const QString& lock : locks.split(' ', Qt::SkipEmptyParts))
        QVERIFY(::press(lock));
    QCOMPARE(state, lock_mask);
    QCOMPARE(activated.count(), activations);
}

void TestGlobalHotkeyX11::combination_held_by_another_client_is_refused() {
    XcbGlobalHotkey elsewhere(other);
    QVERIFY(elsewhere.register_hotkey(f9, ctrl_alt));
    const auto hotkey = GlobalHotkey::create();
    QVERIFY(!hotkey->register_hotkey(f9, ctrl_alt));
    QVERIFY(hotkey->register_hotkey(f9, GlobalHotkey::ctrl));
    QVERIFY(!elsewhere.register_hotkey(f9, GlobalHotkey::ctrl));
}

// Another client holds only the Num Lock variant: the registration fails and
// must not keep the variants it did get.
void TestGlobalHotkeyX11::refused_registration_keeps_no_grab() {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(other);
    xcb_keycode_t* keycodes = xcb_key_symbols_get_keycode(symbols, f9_keysym);
    QVERIFY(keycodes && keycodes[0] != XCB_NO_SYMBOL);
    const xcb_keycode_t keycode = keycodes[0];
    std::free(keycodes);
    xcb_key_symbols_free(symbols);
    const std::uint16_t num_lock_variant = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_2;
    QVERIFY(!xcb_request_check(other,
                               xcb_grab_key_checked(other, false, root, num_lock_variant, keycode,
                                                    XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));

    const auto hotkey = GlobalHotkey::create();
    QVERIFY(!hotkey->register_hotkey(f9, ctrl_alt));
    XcbGlobalHotkey elsewhere(other); // the same client may take its own variant again
    QVERIFY(elsewhere.register_hotkey(f9, ctrl_alt));
}

void TestGlobalHotkeyX11::release_on_unregister_and_destruction() {
    XcbGlobalHotkey elsewhere(other);
    auto hotkey = GlobalHotkey::create();
    QVERIFY(hotkey->register_hotkey(f9, ctrl_alt));
    QVERIFY(!elsewhere.register_hotkey(f9, ctrl_alt));
    hotkey->unregister_hotkey();
    QVERIFY(elsewhere.register_hotkey(f9, ctrl_alt));
    elsewhere.unregister_hotkey();

    QVERIFY(hotkey->register_hotkey(f9, ctrl_alt));
    hotkey.reset();
    QVERIFY(elsewhere.register_hotkey(f9, ctrl_alt));
}

QTEST_MAIN(TestGlobalHotkeyX11)
#include "test_global_hotkey_x11.moc"
