/*
 * Drives the tray menu's hot key and startup commands end to end. A zero-delay timer answers the
 * modal settings dialog, FakeHotkeys lets a test inspect or refuse what the backend from
 * GlobalHotkey::create registers, and MessageBoxes gives the next answer to a message box and
 * records its text. answer_hotkey_dialog has to be called before set_hotkey, because the dialog
 * runs modally and only the queued callback can reach it once it is open.
 */
#include "autostart.h"
#include "global_hotkey_fake.h"
#include "message_box.h"
#include "settings.h"
#include "settings_commands.h"
#include "tfrmexp.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

// The tray menu's setting commands, with the hot key dialog answered by the
// test and a fake hot key backend.
class TestSettingsCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void set_hotkey_data();
    void set_hotkey();
    void taken_hotkey_is_reported_and_kept();
    void startup_entry_is_made_then_removed();
};

namespace {

// Answers the next modal settings dialog: fills the hot key page, then OK or
// cancel.
void answer_hotkey_dialog(const HotkeyPageValues& values, int result) {
    // The zero-delay shot runs once events are processed, which happens inside the modal dialog's
    // own loop, so the dialog is already the active modal widget.
    QTimer::singleShot(0, [values, result] {
        auto* dialog = qobject_cast<Tfrmexp*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->fill_hotkey_page(values);
        // done ends the modal loop with the given result, so set_hotkey sees OK or cancel as if a
        // user had clicked.
        dialog->done(result);
    });
}

} // namespace

void TestSettingsCommands::set_hotkey_data() {
    QTest::addColumn<QString>("key_text");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("hotkey");
    QTest::addColumn<int>("registered_key"); // 0: none
    QTest::addColumn<int>("registered_modifiers");
    QTest::newRow("OK with F9 and Ctrl+Shift") << "120" << Tfrmexp::ok << 120 << 120 << 6;
    QTest::newRow("OK with 0 turns the hot key off") << "0" << Tfrmexp::ok << 0 << 0 << 0;
    // Cancel gives back the hot key the dialog released.
    QTest::newRow("cancel keeps the old key") << "120" << Tfrmexp::cancel << 65 << 65 << 1;
}

void TestSettingsCommands::set_hotkey() {
    QFETCH(QString, key_text);
    QFETCH(int, result);
    QFETCH(int, hotkey);
    QFETCH(int, registered_key);
    QFETCH(int, registered_modifiers);
    FakeHotkeys hotkeys;
    auto backend = GlobalHotkey::create();
    Settings settings;
    settings.hotkey = 65; // Alt+A
    settings.hotkey_shift = GlobalHotkey::alt;
    // The old hot key is registered first, so the dialog has a key to release and, on cancel, to
    // register again.
    QVERIFY(backend->register_hotkey(settings.hotkey, settings.hotkey_shift));

    answer_hotkey_dialog({key_text, false, true, true, 1}, result);
    ::set_hotkey(nullptr, settings, *backend);
    QCOMPARE(settings.hotkey, hotkey);
    // last_created is the backend made by GlobalHotkey::create above, so its state shows every
    // register and release set_hotkey did.
    FakeGlobalHotkey* fake = hotkeys.last_created();
    // A key of 0 must leave nothing registered.
    QCOMPARE(fake->is_registered(), registered_key != 0);
    if (registered_key != 0) {
        QCOMPARE(fake->virtual_key(), registered_key);
        QCOMPARE(fake->modifiers(), registered_modifiers);
    }
}

void TestSettingsCommands::taken_hotkey_is_reported_and_kept() {
    FakeHotkeys hotkeys;
    // Marking this key and modifier as taken makes the fake refuse to register them, so set_hotkey
    // has to show its error.
    hotkeys.set_taken(120, GlobalHotkey::ctrl);
    auto backend = GlobalHotkey::create();
    Settings settings;
    answer_hotkey_dialog({"120", false, true, false, 0}, Tfrmexp::ok);
    // The error box is answered in advance so it does not wait for a click.
    MessageBoxes::set_next_answer(QMessageBox::Ok);
    ::set_hotkey(nullptr, settings, *backend);
    QCOMPARE(MessageBoxes::answered_texts().last(), QString("Error : Failed to register hotkey"));
    // The values stay, so the next start tries again.
    QCOMPARE(settings.hotkey, 120);
    QCOMPARE(settings.hotkey_shift, int(GlobalHotkey::ctrl));
}

void TestSettingsCommands::startup_entry_is_made_then_removed() {
    QTemporaryDir config;
    // Pointing XDG_CONFIG_HOME at a scratch folder keeps any startup entry the commands write out
    // of the real user configuration.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QVERIFY(!autostart_exists());
    MessageBoxes::set_next_answer(QMessageBox::Yes);
    // Each toggle asks first, and the answer set just before it decides whether anything changes.
    toggle_autostart();
    QCOMPARE(MessageBoxes::answered_texts().last(),
             QString("Are you sure you want Quillomatic to start when you log in?"));
    QVERIFY(autostart_exists());
    MessageBoxes::set_next_answer(QMessageBox::No);
    // Answering No leaves the entry in place.
    toggle_autostart();
    QVERIFY(autostart_exists());
    MessageBoxes::set_next_answer(QMessageBox::Yes);
    toggle_autostart();
    QCOMPARE(MessageBoxes::answered_texts().last(),
             QString("Are you sure you want to DISABLE auto-running at Startup?"));
    QVERIFY(!autostart_exists());
}

// QTEST_MAIN creates a QApplication, which the modal dialog and the message boxes need.
QTEST_MAIN(TestSettingsCommands)
#include "test_settings_commands.moc"
