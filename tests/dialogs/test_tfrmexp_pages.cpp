/*
 * Runs each of the eight pages through its fill_*_page call, user actions on its controls, an
 * ending button and the matching *_page read-back, and tests the handlers that act while the
 * dialog stays open. init gives every test a fresh temporary folder through QUILLOMATIC_HOME, in
 * which tests create the scripts and help files the dialog looks for, and cleanup removes it
 * again. initTestCase sends file, http and https addresses to UrlCatcher, so no program is
 * launched and the requested addresses can be compared. Hook members such as choose_script_file,
 * preview_memo, choose_memo_font and bar_height_changed are replaced by lambdas that record their
 * calls.
 */
#include "date_time.h"
#include "message_box.h"
#include "modal_dialog.h"
#include "settings.h"
#include "tfrmexp.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextEdit>
#include <QToolButton>

// Receives the addresses the dialog asks the desktop to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Every address received since the last init, in the order the dialog asked for them.
    QList<QUrl> urls;
public Q_SLOTS:
    // QDesktopServices finds this handler by the slot name "open", so it must stay a slot taking a
    // const QUrl&.
    void open(const QUrl& url) { urls.append(url); }
};

// Each page of the settings dialog filled, shown, ended and read back, and
// the dialog's own handlers.
class TestTfrmexpPages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void expiry_page_round_trip();
    void expiry_reset_ends_with_day_zero();
    void calendar_click_keeps_the_time();
    void script_page_round_trip();
    void script_reset_empties_the_path();
    void select_starts_in_the_scripts_folder();
    void help_opens_the_help_file();
    void help_without_file_says_so();
    void help_without_a_launcher_shows_the_page();
    void max_pict_page_round_trip();
    void hotkey_page_round_trip();
    void hotkey_field_takes_keys_data();
    void hotkey_field_takes_keys();
    void disable_hotkey_ends_with_0();
    void memo_page_previews_every_change();
    void font_button_runs_font_command_then_preview();
    void title_page_round_trip();
    void clear_empties_the_title_and_stays();
    void bar_height_is_applied_live();
    void global_page_round_trip();
    void global_page_colour_untouched_keeps_setting();
    void autosave_box_enables_minutes();
    void default_button_puts_default_server();
    void browser_buttons_open_the_web_pages();
    void sync_page_round_trip();

private:
    // Recreated in init for each test and destroyed in cleanup, which deletes the folder and
    // everything the test wrote into it.
    std::unique_ptr<QTemporaryDir> home;
    UrlCatcher catcher;
};

namespace {

// Settings that differ from the defaults in most GLOBAL page fields, including a negative y
// position and a colour index of 2 ("Green"). The password is stored as UTF-8 bytes and must show
// decoded as "paß" in the field.
Settings sample_settings() {
    Settings s;
    s.ini_confirmremove = true;
    s.ini_posnewx = 33;
    s.ini_posnewy = -7;
    s.ini_useautosave = true;
    s.ini_autosave_min = 25;
    s.ini_defaultpapercolor = 2;
    s.ini_pict_usepin = false;
    s.ini_online_url = QStringLiteral("http://example.org/quillomatic2");
    s.ini_online_id = QStringLiteral("someone");
    s.ini_online_pass = QByteArrayLiteral("pa\xc3\x9f");
    s.ini_online_proxy = QStringLiteral("proxy.example.org");
    s.ini_online_proxyport = 3128;
    return s;
}

} // namespace

void TestTfrmexpPages::initTestCase() {
    // Handlers are installed once for the whole run. help_without_a_launcher_shows_the_page
    // removes the file handler for a moment and puts it back itself.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
}

void TestTfrmexpPages::cleanupTestCase() {
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

void TestTfrmexpPages::init() {
    home = std::make_unique<QTemporaryDir>();
    QVERIFY(home->isValid());
    // The dialog looks for its scripts folder and help file under this folder, and the script test
    // expects it to be used as the program folder.
    qputenv("QUILLOMATIC_HOME", home->path().toUtf8());
    // Clears addresses left over from an earlier test so each test compares only its own.
    catcher.urls.clear();
}

void TestTfrmexpPages::cleanup() {
    qunsetenv("QUILLOMATIC_HOME");
    home.reset();
}

// Page "expire date".

void TestTfrmexpPages::expiry_page_round_trip() {
    Tfrmexp dialog(Tfrmexp::expire_date, nullptr);
    const QDateTime expiry(QDate(2030, 1, 2), QTime(18, 30, 5));
    // The values are the calendar date, the picker's date and time, and the action index. Action 1
    // checks the second radio choice.
    dialog.fill_expiry_page({expiry.date(), expiry, 1});
    QCOMPARE(checked_choice(dialog.RadioGroupexp), 1);
    QCOMPARE(run_modal(dialog, [&] { click(dialog, "BitBtn1"); }), Tfrmexp::ok);
    const ExpiryPageValues back = dialog.expiry_page();
    QCOMPARE(back.calendar_date, expiry.date());
    QCOMPARE(back.picker, expiry); // the date is kept though only the time shows
    QCOMPARE(back.action, 1);
}

void TestTfrmexpPages::expiry_reset_ends_with_day_zero() {
    Tfrmexp dialog(Tfrmexp::expire_date, nullptr);
    const QDateTime expiry(QDate(2030, 1, 2), QTime(18, 30));
    dialog.fill_expiry_page({expiry.date(), expiry, 0});
    QCOMPARE(run_modal(dialog, [&] { click(dialog, "BitBtn3"); }), Tfrmexp::ok);
    // The reset button ends the dialog with ok, not cancel, and leaves the picker at day count 0.
    QCOMPARE(to_day_count(dialog.expiry_page().picker), 0.0);
}

void TestTfrmexpPages::calendar_click_keeps_the_time() {
    Tfrmexp dialog(Tfrmexp::expire_date, nullptr);
    const QDateTime expiry(QDate(2030, 1, 2), QTime(18, 30, 5));
    dialog.fill_expiry_page({expiry.date(), expiry, 0});
    const QDate clicked(2030, 2, 14);
    // setSelectedDate does not emit clicked, so the picker must stay unchanged until the clicked
    // signal is sent.
    dialog.MonthCalendar1->setSelectedDate(clicked);
    QCOMPARE(dialog.DateTimePicker1->dateTime(), expiry); // selecting alone copies nothing
    Q_EMIT dialog.MonthCalendar1->clicked(clicked);
    // On a click, the date comes from the calendar while the picker's time of 18:30:05 is kept.
    QCOMPARE(dialog.DateTimePicker1->dateTime(), QDateTime(clicked, expiry.time()));
}

// Page "Script settings".

void TestTfrmexpPages::script_page_round_trip() {
    Tfrmexp dialog(Tfrmexp::script_settings, nullptr);
    const QStringList recent{QStringLiteral("/s/a.js"), QStringLiteral("/s/b.js")};
    // The values are the recent-script list, the current path, the repeat interval and the output
    // index. An output of 2 checks the third radio button.
    dialog.fill_script_page({recent, QStringLiteral("/s/b.js"), 120, 2});
    QCOMPARE(dialog.ComboBox1->currentText(), QStringLiteral("/s/b.js"));
    QVERIFY(dialog.RadioButton3->isChecked());
    const int result = run_modal(dialog, [&] {
        dialog.RadioButton2->click();
        dialog.SpinEdit1->setValue(30);
        click(dialog, "BitBtn7");
    });
    QCOMPARE(result, Tfrmexp::ok);
    const ScriptPageValues back = dialog.script_page();
    QCOMPARE(back.recent_scripts, recent);
    QCOMPARE(back.path, QStringLiteral("/s/b.js"));
    QCOMPARE(back.interval, 30);
    // Clicking RadioButton2 makes the output index 1, so the index follows the order of the three
    // radio buttons.
    QCOMPARE(back.output, 1);
}

void TestTfrmexpPages::script_reset_empties_the_path() {
    Tfrmexp dialog(Tfrmexp::script_settings, nullptr);
    dialog.fill_script_page({{}, QStringLiteral("/s/a.js"), 0, 0});
    // BitBtn6 ("reset") ends the dialog with ok, and the path reads back empty.
    QCOMPARE(run_modal(dialog, [&] { click(dialog, "BitBtn6"); }), Tfrmexp::ok);
    QCOMPARE(dialog.script_page().path, QString());
}

void TestTfrmexpPages::select_starts_in_the_scripts_folder() {
    const QString scripts = home->filePath(QStringLiteral("scripts"));
    QVERIFY(QDir().mkpath(scripts));
    QFile script(scripts + QStringLiteral("/a.js"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.close();

    Tfrmexp dialog(Tfrmexp::script_settings, nullptr);
    QStringList folders;
    QString answer = QStringLiteral("/chosen/b.js");
    // Replaces the file chooser. Each call records the start folder it was given and returns
    // answer, where an empty answer stands for the user cancelling.
    dialog.choose_script_file = [&](QWidget*, const QString& folder) {
        folders.append(folder);
        return answer;
    };
    // The starting path names an existing file in the scripts folder, so the first choice starts
    // in that folder.
    dialog.fill_script_page({{}, script.fileName(), 0, 0});
    dialog.BitBtn4->click();
    QCOMPARE(dialog.ComboBox1->currentText(), answer);
    // The chosen file does not exist: the next choice starts in the program folder.
    answer.clear(); // the user cancels
    dialog.BitBtn4->click();
    // Cancelling keeps the path chosen before. The second start folder is the program folder
    // because "/chosen/b.js" does not exist.
    QCOMPARE(dialog.ComboBox1->currentText(), QStringLiteral("/chosen/b.js"));
    QCOMPARE(folders, QStringList({scripts, QDir(home->path()).absolutePath()}));
}

void TestTfrmexpPages::help_opens_the_help_file() {
    const QString folder = home->filePath(QStringLiteral("Script Help & Sample"));
    QVERIFY(QDir().mkpath(folder));
    // The help button looks for this file in the program folder's "Script Help & Sample"
    // subfolder.
    QFile help(folder + QStringLiteral("/dmsref.hlp"));
    QVERIFY(help.open(QIODevice::WriteOnly));
    help.close();
    Tfrmexp dialog(Tfrmexp::script_settings, nullptr);
    dialog.show();
    dialog.BitBtn11->click();
    // The help file is handed to the desktop as a local file address, and the dialog stays open.
    QCOMPARE(catcher.urls, QList<QUrl>({QUrl::fromLocalFile(help.fileName())}));
    QVERIFY(dialog.isVisible());
}

void TestTfrmexpPages::help_without_file_says_so() {
    Tfrmexp dialog(Tfrmexp::script_settings, nullptr);
    dialog.show();
    const qsizetype before = MessageBoxes::answered_texts().size();
    // Presets the answer for the next message box so the error message does not wait for input,
    // and its text is recorded in answered_texts.
    MessageBoxes::set_next_answer(QMessageBox::Ok);
    dialog.BitBtn11->click();
    QCOMPARE(MessageBoxes::answered_texts().size(), before + 1);
    QCOMPARE(MessageBoxes::answered_texts().last(), QStringLiteral("cant find help file"));
    QVERIFY(catcher.urls.isEmpty());
    QVERIFY(dialog.isVisible());
}

void TestTfrmexpPages::help_without_a_launcher_shows_the_page() {
    // The offscreen desktop opens nothing once the test's catcher is gone.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    const QString folder = home->filePath(QStringLiteral("Script Help & Sample"));
    QVERIFY(QDir().mkpath(folder));
    QFile help(folder + QStringLiteral("/dmsref.hlp"));
    // The file is given HTML content so the fallback viewer has something to show:
    // "<h1>Reference</h1>" must display as plain text "Reference".
    QVERIFY(help.open(QIODevice::WriteOnly) && help.write("<h1>Reference</h1>") > 0);
    help.close();
    Tfrmexp dialog(Tfrmexp::script_settings, nullptr);
    dialog.show();
    dialog.BitBtn11->click();
    // The handler is put back before any check, so a failing QVERIFY cannot leave file addresses
    // unhandled for the tests that follow.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    auto* page = dialog.findChild<QTextBrowser*>();
    QVERIFY(page);
    QVERIFY(page->window()->isVisible());
    // The viewer is a child of the dialog but appears in a window of its own, and the dialog stays
    // visible beside it.
    QVERIFY(page->window() != &dialog);
    QCOMPARE(page->toPlainText(), QStringLiteral("Reference"));
    QVERIFY(dialog.isVisible());
}

// Page "Max pict size".

void TestTfrmexpPages::max_pict_page_round_trip() {
    Tfrmexp dialog(Tfrmexp::max_pict_size, nullptr);
    // A size of 300 with as_default off. Clicking the box turns as_default on, while the size is
    // left untouched.
    dialog.fill_max_pict_page({300, false});
    const int result = run_modal(dialog, [&] {
        dialog.CheckBox_maxdefault->click();
        click(dialog, "Button1");
    });
    QCOMPARE(result, Tfrmexp::ok);
    QCOMPARE(dialog.max_pict_page().max_size, 300);
    QCOMPARE(dialog.max_pict_page().as_default, true);
}

// Page "Hotkey".

void TestTfrmexpPages::hotkey_page_round_trip() {
    Settings settings;
    settings.hotkey = 65;
    // A shift value of 3 checks Alt and Ctrl but not Shift. After Alt is cleared and Shift is set,
    // Ctrl plus Shift reads back as 6, so Alt counts 1, Ctrl 2 and Shift 4.
    settings.hotkey_shift = 3;
    settings.hotkey_action = 1;
    Tfrmexp dialog(Tfrmexp::hotkey, nullptr);
    // hotkey_page_values and read_hotkey_page convert between Settings and the page's values in
    // both directions.
    dialog.fill_hotkey_page(hotkey_page_values(settings));
    QCOMPARE(dialog.Edit2->text(), QStringLiteral("65"));
    QVERIFY(dialog.CheckBox1->isChecked() && dialog.CheckBox2->isChecked());
    QVERIFY(!dialog.CheckBox3->isChecked());
    const int result = run_modal(dialog, [&] {
        // F9 replaces the stored code 65 with 120. The action stays 1, as filled.
        QTest::keyClick(dialog.Edit2, Qt::Key_F9);
        dialog.CheckBox1->click();
        dialog.CheckBox3->click();
        click(dialog, "Button3");
    });
    QCOMPARE(result, Tfrmexp::ok);
    read_hotkey_page(dialog.hotkey_page(), settings);
    QCOMPARE(settings.hotkey, 120);
    QCOMPARE(settings.hotkey_shift, 6);
    QCOMPARE(settings.hotkey_action, 1);
}

void TestTfrmexpPages::hotkey_field_takes_keys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("field");
    // Each row gives a key, its modifiers and the text the field must show afterwards. The field
    // starts at "7", so the last row proves that an unknown key leaves it unchanged.
    QTest::newRow("F9") << int(Qt::Key_F9) << 0 << "120";
    QTest::newRow("letter") << int(Qt::Key_A) << 0 << "65";
    // Ctrl held with a letter does not change the code. The modifiers belong to the three check
    // boxes instead.
    QTest::newRow("letter with Ctrl: the box carries Ctrl")
        << int(Qt::Key_A) << int(Qt::ControlModifier) << "65";
    // A digit typed on the keypad gets a code of its own, 101, which differs from the code of the
    // plain digit.
    QTest::newRow("keypad 5") << int(Qt::Key_5) << int(Qt::KeypadModifier) << "101";
    QTest::newRow("escape is a key here") << int(Qt::Key_Escape) << 0 << "27";
    QTest::newRow("unknown key changes nothing") << int(Qt::Key_MonBrightnessUp) << 0 << "7";
}

void TestTfrmexpPages::hotkey_field_takes_keys() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, field);
    Tfrmexp dialog(Tfrmexp::hotkey, nullptr);
    dialog.fill_hotkey_page({QStringLiteral("7"), false, false, false, 0});
    const int result = run_modal(dialog, [&] {
        // Sent as an event: QTest cannot type keys that have no character.
        QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
        QApplication::sendEvent(dialog.Edit2, &press);
        QCOMPARE(dialog.Edit2->text(), field);
        // Escape among these keys must not have ended the dialog.
        QVERIFY(dialog.isVisible());
        // Enter in the field presses "Set" and leaves the field as it is.
        QTest::keyClick(dialog.Edit2, Qt::Key_Return);
    });
    QCOMPARE(result, Tfrmexp::ok);
    QCOMPARE(dialog.hotkey_page().key_text, field);
}

void TestTfrmexpPages::disable_hotkey_ends_with_0() {
    Tfrmexp dialog(Tfrmexp::hotkey, nullptr);
    // The hotkey starts at 120 with Alt checked. "Disable hotkey" ends with ok and sets the key
    // text to "0".
    dialog.fill_hotkey_page({QStringLiteral("120"), true, false, false, 0});
    QCOMPARE(run_modal(dialog, [&] { click(dialog, "Button5"); }), Tfrmexp::ok);
    QCOMPARE(dialog.hotkey_page().key_text, QStringLiteral("0"));
}

// Page "Memotext".

void TestTfrmexpPages::memo_page_previews_every_change() {
    Tfrmexp dialog(Tfrmexp::memotext, nullptr);
    QStringList previews;
    // Records every text the dialog asks to preview.
    dialog.preview_memo = [&](const QString& text) { previews.append(text); };
    dialog.fill_memo_page(QStringLiteral("hi"));
    // Filling the page previews once. Each typed character then previews the whole new text, so
    // two keys add "hi!" and "hi!?".
    QCOMPARE(previews, QStringList({QStringLiteral("hi")}));
    const int result = run_modal(dialog, [&] {
        dialog.Memo1->moveCursor(QTextCursor::End);
        QTest::keyClicks(dialog.Memo1, QStringLiteral("!?"));
        click(dialog, "Button7");
    });
    QCOMPARE(result, Tfrmexp::ok);
    QCOMPARE(previews,
             QStringList({QStringLiteral("hi"), QStringLiteral("hi!"), QStringLiteral("hi!?")}));
    QCOMPARE(dialog.memo_page(), QStringLiteral("hi!?"));
}

void TestTfrmexpPages::font_button_runs_font_command_then_preview() {
    Tfrmexp dialog(Tfrmexp::memotext, nullptr);
    QStringList calls;
    dialog.preview_memo = [&](const QString& text) { calls.append("preview " + text); };
    dialog.choose_memo_font = [&] { calls.append(QStringLiteral("font")); };
    dialog.fill_memo_page(QStringLiteral("m"));
    // The font button previews the current text, runs the font hook, then previews again, in
    // exactly that order.
    dialog.SpeedButton1->click();
    QCOMPARE(calls, QStringList({QStringLiteral("preview m"), QStringLiteral("font"),
                                 QStringLiteral("preview m")}));
}

// Page "Title".

void TestTfrmexpPages::title_page_round_trip() {
    Tfrmexp dialog(Tfrmexp::title, nullptr);
    dialog.fill_title_page({QStringLiteral("Shopping"), 22});
    const int result = run_modal(dialog, [&] {
        // The field opens with the focus and its text selected: typing
        // would replace it.
        QTest::keyClick(dialog.Edittitle, Qt::Key_End);
        QTest::keyClicks(dialog.Edittitle, QStringLiteral(" list"));
        click(dialog, "BitBtn10");
    });
    QCOMPARE(result, Tfrmexp::ok);
    QCOMPARE(dialog.title_page().title, QStringLiteral("Shopping list"));
    QCOMPARE(dialog.title_page().bar_height, 22);
}

void TestTfrmexpPages::clear_empties_the_title_and_stays() {
    Tfrmexp dialog(Tfrmexp::title, nullptr);
    // The clear button empties the title but does not end the dialog, so result() is still 0.
    dialog.fill_title_page({QStringLiteral("Shopping"), 15});
    dialog.show();
    dialog.BitBtn9->click();
    QCOMPARE(dialog.Edittitle->text(), QString());
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), 0);
}

void TestTfrmexpPages::bar_height_is_applied_live() {
    Tfrmexp dialog(Tfrmexp::title, nullptr);
    QList<int> heights;
    dialog.bar_height_changed = [&](int height) { heights.append(height); };
    // Heights are clamped to 15..30. Filling with 20 applies 20, setting 20 again applies nothing,
    // 40 becomes 30 and 3 becomes 15, and direct calls with 99 and -4 clamp the same way.
    dialog.fill_title_page({QString(), 20}); // filling applies it too
    dialog.SpinEdit3->setValue(20);          // no change, nothing to apply
    dialog.SpinEdit3->setValue(40);
    dialog.SpinEdit3->setValue(3);
    dialog.SpinEdit3Change(99);
    dialog.SpinEdit3Change(-4);
    QCOMPARE(heights, QList<int>({20, 30, 15, 30, 15}));
    // Typing in the field applies every change at once.
    dialog.show();
    // The whole value is selected and replaced by typing "25", and the last height applied must be
    // 25.
    dialog.SpinEdit3->selectAll();
    QTest::keyClicks(dialog.SpinEdit3, QStringLiteral("25"));
    QCOMPARE(heights.last(), 25);
}

// Page "GLOBAL".

void TestTfrmexpPages::global_page_round_trip() {
    const Settings before = sample_settings();
    Settings settings = before;
    Tfrmexp dialog(Tfrmexp::global, nullptr);
    // global_page_values and read_global_page convert between Settings and the GLOBAL page in both
    // directions.
    dialog.fill_global_page(global_page_values(settings));
    QCOMPARE(dialog.Edit_ini_posnewx->text(), QStringLiteral("33"));
    QCOMPARE(dialog.ComboBox2->currentText(), QStringLiteral("Green"));
    QCOMPARE(dialog.edit_autosave_min->value(), 25);
    QCOMPARE(dialog.Edit_online_pass->text(), QStringLiteral("paß"));
    const int result = run_modal(dialog, [&] {
        dialog.ComboBox2->setCurrentIndex(0); // "Red"
        dialog.CheckBox_backup->click();
        // Text that is not a number in a position field reads back as 0.
        dialog.Edit_ini_posnewy->setText(QStringLiteral("abc"));
        click(dialog, "BitBtn12");
    });
    QCOMPARE(result, Tfrmexp::ok);
    read_global_page(dialog.global_page(), settings);
    QCOMPARE(settings.ini_defaultpapercolor, 0);
    QCOMPARE(settings.ini_usebackup, true);
    QCOMPARE(settings.ini_posnewy, 0);
    // Everything else reads back as it was filled.
    settings.ini_defaultpapercolor = before.ini_defaultpapercolor;
    settings.ini_usebackup = before.ini_usebackup;
    settings.ini_posnewy = before.ini_posnewy;
    // The three changed fields are restored before the comparison, so any other field that changed
    // through filling and reading makes the entry lists differ.
    QCOMPARE(settings_entries(settings, {}, {}), settings_entries(before, {}, {}));
}

void TestTfrmexpPages::global_page_colour_untouched_keeps_setting() {
    Settings settings = sample_settings();
    // An index of 9 is beyond the five colours, so the combo shows no entry and its placeholder
    // text.
    settings.ini_defaultpapercolor = 9;
    Tfrmexp dialog(Tfrmexp::global, nullptr);
    dialog.fill_global_page(global_page_values(settings));
    QCOMPARE(dialog.ComboBox2->currentIndex(), -1);
    QCOMPARE(dialog.ComboBox2->currentText(), QStringLiteral("default color"));
    QCOMPARE(run_modal(dialog, [&] { click(dialog, "BitBtn12"); }), Tfrmexp::ok);
    read_global_page(dialog.global_page(), settings);
    // With the combo left at -1, read_global_page keeps the old setting of 9 instead of writing
    // -1.
    QCOMPARE(settings.ini_defaultpapercolor, 9);
}

void TestTfrmexpPages::autosave_box_enables_minutes() {
    Settings settings;
    settings.ini_useautosave = false;
    Tfrmexp dialog(Tfrmexp::global, nullptr);
    dialog.fill_global_page(global_page_values(settings));
    // The minutes field is enabled only while the autosave box is checked, and it follows each
    // click.
    QVERIFY(!dialog.edit_autosave_min->isEnabled());
    dialog.CheckBox_autosave->click();
    QVERIFY(dialog.edit_autosave_min->isEnabled());
    dialog.CheckBox_autosave->click();
    QVERIFY(!dialog.edit_autosave_min->isEnabled());
}

void TestTfrmexpPages::default_button_puts_default_server() {
    Tfrmexp dialog(Tfrmexp::global, nullptr);
    dialog.fill_global_page(global_page_values(sample_settings()));
    dialog.Button8->click();
    // The default button writes the URL of a default-constructed Settings into the server field.
    QCOMPARE(dialog.Edit_online_server->text(), Settings{}.ini_online_url);
    QVERIFY(dialog.Edit_online_server->text().endsWith(QLatin1String("/quillomatic2")));
}

void TestTfrmexpPages::browser_buttons_open_the_web_pages() {
    Tfrmexp dialog(Tfrmexp::global, nullptr);
    dialog.fill_global_page(global_page_values(sample_settings()));
    // The pages of the server as typed, before OK.
    dialog.Edit_online_server->setText("https://notes.example/q2");
    dialog.Button9->click();
    dialog.Button10->click();
    // "Create account" appends "/users/add" and "Help?" appends "/pages/about" to the server text.
    QCOMPARE(catcher.urls, (QList<QUrl>{QUrl("https://notes.example/q2/users/add"),
                                        QUrl("https://notes.example/q2/pages/about")}));
}

// Page "Synchronization".

void TestTfrmexpPages::sync_page_round_trip() {
    Tfrmexp dialog(Tfrmexp::synchronization, nullptr);
    // Three entries, each a text and two flags. The first entry, with both flags off, is disabled
    // and reads back as false.
    dialog.fill_sync_page({{QStringLiteral("first"), false, false},
                           {QStringLiteral("second       >>>     new"), true, true},
                           {QStringLiteral("third"), true, true}});
    QCOMPARE(dialog.CheckListBox_online->count(), 3);
    QVERIFY(!(dialog.CheckListBox_online->item(0)->flags() & Qt::ItemIsEnabled));
    QVERIFY(dialog.CheckListBox_online->item(1)->flags() & Qt::ItemIsEnabled);
    const int result = run_modal(dialog, [&] {
        dialog.CheckListBox_online->item(2)->setCheckState(Qt::Unchecked);
        click(dialog, "btn_online");
    });
    QCOMPARE(result, Tfrmexp::ok);
    // sync_page returns one check state per entry in list order. The third entry was unchecked by
    // hand, so it reads back false.
    QCOMPARE(dialog.sync_page(), QList<bool>({false, true, false}));
}

QTEST_MAIN(TestTfrmexpPages)
#include "test_tfrmexp_pages.moc"
