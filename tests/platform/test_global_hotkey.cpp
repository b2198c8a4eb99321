/*
 * Tests the global hot key through its fake backend, and that GlobalHotkey::create hands out a
 * fake only while a FakeHotkeys object lives. The fake refuses combinations marked taken and key
 * 0, and holds one key and modifier set at a time. Its press emits activated only on an exact
 * match. The desktop backend is also checked to refuse the listed registrations with no X11
 * display.
 */
#include "global_hotkey.h"
#include "global_hotkey_fake.h"

#include <QSignalSpy>
#include <QTest>

namespace {

constexpr int f9 = 120;
constexpr int ctrl_alt = GlobalHotkey::ctrl | GlobalHotkey::alt;

} // namespace

class TestGlobalHotkey : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void create_hands_out_fakes_while_they_are_installed();
    void taken_before_creation_is_refused();
    void desktop_backend_without_x11_refuses_data();
    void desktop_backend_without_x11_refuses();
    void fake_registration_data();
    void fake_registration();
    void fake_press_data();
    void fake_press();
    void fake_unregister_silences_the_key();
    void fake_register_replaces_the_previous_key();
};

// While hotkeys lives, create returns a FakeGlobalHotkey, and last_created points at it until that
// hot key is destroyed. After the scope closes, create falls back to the desktop backend, which
// must still return an object.
void TestGlobalHotkey::create_hands_out_fakes_while_they_are_installed() {
    {
        FakeHotkeys hotkeys;
        auto hotkey = GlobalHotkey::create();
        QVERIFY(qobject_cast<FakeGlobalHotkey*>(hotkey.get()));
        QCOMPARE(hotkeys.last_created(), hotkey.get());
        hotkey.reset();
        QVERIFY(!hotkeys.last_created());
    }
    const auto desktop = GlobalHotkey::create();
    QVERIFY(desktop);
    QVERIFY(!qobject_cast<FakeGlobalHotkey*>(desktop.get()));
}

// A combination marked taken on FakeHotkeys before create applies to the hot key made afterwards;
// only that exact key and modifier pair is refused.
void TestGlobalHotkey::taken_before_creation_is_refused() {
    FakeHotkeys hotkeys;
    hotkeys.set_taken(f9, ctrl_alt);
    const auto hotkey = GlobalHotkey::create();
    QVERIFY(!hotkey->register_hotkey(f9, ctrl_alt));
    QVERIFY(hotkey->register_hotkey(f9, GlobalHotkey::shift));
}

// The tests run on the offscreen platform, where no X11 display exists.
void TestGlobalHotkey::desktop_backend_without_x11_refuses_data() {
    QTest::addColumn<int>("virtual_key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("ctrl+alt+F9") << f9 << ctrl_alt;
    QTest::newRow("A alone") << 0x41 << 0;
    QTest::newRow("key without equivalent") << 0x07 << int(GlobalHotkey::shift);
}

// unregister_hotkey runs after the refused registration, showing it can be called with nothing
// held.
void TestGlobalHotkey::desktop_backend_without_x11_refuses() {
    QFETCH(int, virtual_key);
    QFETCH(int, modifiers);
    const auto hotkey = GlobalHotkey::create();
    QVERIFY(!hotkey->register_hotkey(virtual_key, modifiers));
    hotkey->unregister_hotkey();
}

// Taken matches key and modifiers together, and key 0 is refused whatever the modifiers.
void TestGlobalHotkey::fake_registration_data() {
    QTest::addColumn<int>("virtual_key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("registered");
    QTest::newRow("free") << 0x41 << int(GlobalHotkey::alt) << true;
    QTest::newRow("taken") << f9 << ctrl_alt << false;
    QTest::newRow("taken key, other modifiers") << f9 << int(GlobalHotkey::ctrl) << true;
    QTest::newRow("no key") << 0 << ctrl_alt << false;
}

void TestGlobalHotkey::fake_registration() {
    QFETCH(int, virtual_key);
    QFETCH(int, modifiers);
    QFETCH(bool, registered);
    FakeGlobalHotkey hotkey;
    hotkey.set_taken(f9, ctrl_alt);
    QCOMPARE(hotkey.register_hotkey(virtual_key, modifiers), registered);
    QCOMPARE(hotkey.is_registered(), registered);
    // After a refusal, virtual_key and modifiers read 0 rather than the values asked for.
    QCOMPARE(hotkey.virtual_key(), registered ? virtual_key : 0);
    QCOMPARE(hotkey.modifiers(), registered ? modifiers : 0);
}

// Modifiers must match exactly: a subset or superset of the registered set gives no activation.
void TestGlobalHotkey::fake_press_data() {
    QTest::addColumn<int>("virtual_key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("activations");
    QTest::newRow("the registered combination") << f9 << ctrl_alt << 1;
    QTest::newRow("another key") << f9 + 1 << ctrl_alt << 0;
    QTest::newRow("fewer modifiers") << f9 << int(GlobalHotkey::ctrl) << 0;
    QTest::newRow("more modifiers") << f9 << (ctrl_alt | GlobalHotkey::shift) << 0;
}

void TestGlobalHotkey::fake_press() {
    QFETCH(int, virtual_key);
    QFETCH(int, modifiers);
    QFETCH(int, activations);
    FakeGlobalHotkey hotkey;
    QSignalSpy activated(&hotkey, &GlobalHotkey::activated);
    QVERIFY(hotkey.register_hotkey(f9, ctrl_alt));
    hotkey.press(virtual_key, modifiers);
    QCOMPARE(activated.count(), activations);
}

void TestGlobalHotkey::fake_unregister_silences_the_key() {
    FakeGlobalHotkey hotkey;
    QSignalSpy activated(&hotkey, &GlobalHotkey::activated);
    QVERIFY(hotkey.register_hotkey(f9, ctrl_alt));
    hotkey.unregister_hotkey();
    hotkey.press(f9, ctrl_alt);
    QCOMPARE(activated.count(), 0);
    QVERIFY(!hotkey.is_registered());
}

// A second register_hotkey replaces the first: the old combination then emits nothing, and only
// the new one activates.
void TestGlobalHotkey::fake_register_replaces_the_previous_key() {
    FakeGlobalHotkey hotkey;
    QSignalSpy activated(&hotkey, &GlobalHotkey::activated);
    QVERIFY(hotkey.register_hotkey(f9, ctrl_alt));
    QVERIFY(hotkey.register_hotkey(0x41, GlobalHotkey::shift));
    hotkey.press(f9, ctrl_alt);
    QCOMPARE(activated.count(), 0);
    hotkey.press(0x41, GlobalHotkey::shift);
    QCOMPARE(activated.count(), 1);
}

QTEST_MAIN(TestGlobalHotkey)
#include "test_global_hotkey.moc"
