/*
 * Tests the value conversions behind the setting pages. Each page is filled from a Settings by a
 * *_page_values function and written back by a read_* function, so most tests set fields, convert,
 * edit the page struct and read it back. The round trip compares whole entry lists built by
 * settings_entries, so a change to any field shows. Other tests cover the expiry and title pages,
 * the folder a script run starts in, the help file chosen and how online page addresses are built.
 * Where files matter, they work against temporary folders.
 */
#include "date_time.h"
#include "exp_pages.h"
#include "settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TestExpPages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void hotkey_page_shows_the_modifier_bits_data();
    void hotkey_page_shows_the_modifier_bits();
    void hotkey_page_read_back_data();
    void hotkey_page_read_back();
    void global_page_round_trip_changes_nothing();
    void global_page_colour_entry_data();
    void global_page_colour_entry();
    void global_page_numbers_data();
    void global_page_numbers();
    void global_page_takes_every_control();
    void password_bytes_kept_unless_changed();
    void expiry_page_without_expiry_shows_now();
    void expiry_page_shows_the_expiry();
    void title_page_text_data();
    void title_page_text();
    void script_start_folder_data();
    void script_start_folder();
    void help_file_data();
    void help_file();
    void web_pages_data();
    void web_pages();
};

// The modifier field is a bit set, with 1 for Alt, 2 for Ctrl and 4 for Shift, so 5 shows Alt and
// Shift checked. The key number is shown as plain decimal text.
void TestExpPages::hotkey_page_shows_the_modifier_bits_data() {
    QTest::addColumn<int>("bits");
    QTest::addColumn<bool>("alt");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<bool>("shift");
    QTest::newRow("none") << 0 << false << false << false;
    QTest::newRow("alt") << 1 << true << false << false;
    QTest::newRow("ctrl") << 2 << false << true << false;
    QTest::newRow("shift") << 4 << false << false << true;
    QTest::newRow("alt shift") << 5 << true << false << true;
    QTest::newRow("all") << 7 << true << true << true;
}

void TestExpPages::hotkey_page_shows_the_modifier_bits() {
    QFETCH(int, bits);
    QFETCH(bool, alt);
    QFETCH(bool, ctrl);
    QFETCH(bool, shift);
    Settings settings;
    settings.hotkey = 120;
    settings.hotkey_shift = bits;
    settings.hotkey_action = 1;
    const HotkeyPageValues page = hotkey_page_values(settings);
    QCOMPARE(page.key_text, QStringLiteral("120"));
    QCOMPARE(page.alt, alt);
    QCOMPARE(page.ctrl, ctrl);
    QCOMPARE(page.shift, shift);
    QCOMPARE(page.action, 1);
}

// A usable key writes all three fields, with Ctrl and Shift giving 2+4 = 6. Key text that is not a
// positive number sets only the key to 0 and leaves the modifiers and the action as they were.
// Numbers above 255 are bounded to 255.
void TestExpPages::hotkey_page_read_back_data() {
    QTest::addColumn<QString>("key_text");
    QTest::addColumn<int>("hotkey");
    QTest::addColumn<int>("hotkey_shift");
    QTest::addColumn<int>("hotkey_action");
    // The page always has Ctrl and Shift checked and the second action; the
    // settings start with key 65, Alt and the first action.
    QTest::newRow("new key") << "120" << 120 << 6 << 1;
    QTest::newRow("0 turns the key off, the rest stays") << "0" << 0 << 1 << 0;
    QTest::newRow("no number turns it off") << "F9" << 0 << 1 << 0;
    QTest::newRow("empty turns it off") << "" << 0 << 1 << 0;
    QTest::newRow("negative turns it off") << "-5" << 0 << 1 << 0;
    QTest::newRow("beyond a byte is bounded") << "300" << 255 << 6 << 1;
}

void TestExpPages::hotkey_page_read_back() {
    QFETCH(QString, key_text);
    QFETCH(int, hotkey);
    QFETCH(int, hotkey_shift);
    QFETCH(int, hotkey_action);
    Settings settings;
    settings.hotkey = 65;
    settings.hotkey_shift = 1;
    settings.hotkey_action = 0;
    // The braces fill key text, Alt, Ctrl, Shift and action in that order.
    read_hotkey_page({key_text, false, true, true, 1}, settings);
    QCOMPARE(settings.hotkey, hotkey);
    QCOMPARE(settings.hotkey_shift, hotkey_shift);
    QCOMPARE(settings.hotkey_action, hotkey_action);
}

namespace {

// Sets the global page's fields to chosen values, a negative x position and a password of
// non-ASCII UTF-8 bytes among them, so a round trip that lost or altered any of them would show.
Settings sample_settings() {
    Settings s;
    s.ini_confirmremove = true;
    s.ini_horizscrollbar = true;
    s.ini_posnewx = -40;
    s.ini_posnewy = 300;
    s.ini_useautosave = true;
    s.ini_autosave_min = 12;
    s.ini_usebackup = true;
    s.ini_dontarrangelockedmemo = true;
    s.ini_defaultpapercolor = 3;
    s.ini_pict_usepin = false;
    s.ini_pict_addframe = true;
    s.ini_online_url = QStringLiteral("http://example.org/q");
    s.ini_online_id = QStringLiteral("someone");
    s.ini_online_pass = QByteArrayLiteral("p\xC3\xA4ss");
    s.ini_online_proxy = QStringLiteral("proxy.example.org");
    s.ini_online_proxyport = 3128;
    return s;
}

// Turns a Settings into the ProfileFile entry list that settings_entries builds, which QCOMPARE
// can compare and print, so two Settings are compared field by field.
QList<ProfileFile::Entry> entries(const Settings& settings) {
    return settings_entries(settings, {}, {});
}

} // namespace

// Reading back an unchanged page must leave every entry alone. The password is also compared on
// its own, as raw bytes.
void TestExpPages::global_page_round_trip_changes_nothing() {
    const Settings before = sample_settings();
    Settings after = before;
    read_global_page(global_page_values(before), after);
    QCOMPARE(entries(after), entries(before));
    QCOMPARE(after.ini_online_pass, before.ini_online_pass);
}

// The page shows the stored colour index as a list position, with -1 for no selection. An index
// outside the list, 7 or -1, shows as -1, and reading back -1 keeps the stored index instead of
// writing -1 over it.
void TestExpPages::global_page_colour_entry_data() {
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<int>("after");
    QTest::newRow("Red stores 0") << 1 << 1 << 0 << 0;
    QTest::newRow("Gray stores 4") << 1 << 1 << 4 << 4;
    QTest::newRow("untouched keeps it") << 2 << 2 << 2 << 2;
    QTest::newRow("index past the list shows none and stays") << 7 << -1 << -1 << 7;
    QTest::newRow("negative index shows none and stays") << -1 << -1 << -1 << -1;
}

void TestExpPages::global_page_colour_entry() {
    QFETCH(int, stored);
    QFETCH(int, shown);
    QFETCH(int, chosen);
    QFETCH(int, after);
    Settings settings;
    settings.ini_defaultpapercolor = stored;
    GlobalPageValues page = global_page_values(settings);
    QCOMPARE(page.default_color, shown);
    page.default_color = chosen;
    read_global_page(page, settings);
    QCOMPARE(settings.ini_defaultpapercolor, after);
}

// Both positions and the port are read from the same typed text. Surrounding spaces are trimmed,
// and text that is not a whole integer gives 0. Positions keep negatives and are bounded to 32767,
// while the port turns negatives into 0 and is bounded to 65535. A number too large to parse gives
// 0 for both.
void TestExpPages::global_page_numbers_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("port");
    QTest::newRow("number") << "42" << 42 << 42;
    QTest::newRow("spaces around") << " 42 " << 42 << 42;
    QTest::newRow("not a number") << "abc" << 0 << 0;
    QTest::newRow("trailing letters") << "12px" << 0 << 0;
    QTest::newRow("empty") << "" << 0 << 0;
    QTest::newRow("negative") << "-30" << -30 << 0;
    QTest::newRow("large") << "99999" << 32767 << 65535;
    QTest::newRow("beyond 32 bits") << "99999999999" << 0 << 0;
}

void TestExpPages::global_page_numbers() {
    QFETCH(QString, typed);
    QFETCH(int, position);
    QFETCH(int, port);
    Settings settings = sample_settings();
    GlobalPageValues page = global_page_values(settings);
    page.posnewx = typed;
    page.posnewy = typed;
    page.online_proxyport = typed;
    read_global_page(page, settings);
    QCOMPARE(settings.ini_posnewx, position);
    QCOMPARE(settings.ini_posnewy, position);
    QCOMPARE(settings.ini_online_proxyport, port);
}

// The initialiser fills GlobalPageValues in member order, so each control's value lands in a fixed
// member. Each one is checked afterwards, either on the Settings or on the page built back from
// it.
void TestExpPages::global_page_takes_every_control() {
    Settings settings;
    const GlobalPageValues page{true,  "10",     "20",
                                true,  0,        true,
                                30,    true,     true,
                                false, true,     "http://server.example/quillomatic2",
                                "me",  "secret", "proxy.example",
                                "8080"};
    read_global_page(page, settings);
    const GlobalPageValues back = global_page_values(settings);
    QCOMPARE(back.confirmremove, true);
    QCOMPARE(settings.ini_posnewx, 10);
    QCOMPARE(settings.ini_posnewy, 20);
    QCOMPARE(back.horizscrollbar, true);
    QCOMPARE(settings.ini_defaultpapercolor, 0);
    QCOMPARE(back.useautosave, true);
    QCOMPARE(settings.ini_autosave_min, 30);
    QCOMPARE(back.usebackup, true);
    QCOMPARE(back.dontarrangelockedmemo, true);
    QCOMPARE(back.pict_usepin, false);
    QCOMPARE(back.pict_addframe, true);
    QCOMPARE(settings.ini_online_url, page.online_server);
    QCOMPARE(settings.ini_online_id, page.online_id);
    QCOMPARE(settings.ini_online_pass, QByteArrayLiteral("secret"));
    QCOMPARE(settings.ini_online_proxy, page.online_proxy);
    QCOMPARE(settings.ini_online_proxyport, 8080);
}

// A password stored as bytes that are not UTF-8 must survive an unchanged round trip byte for
// byte. Once the text is changed, it is stored as UTF-8, so "ä" becomes C3 A4.
void TestExpPages::password_bytes_kept_unless_changed() {
    Settings settings;
    settings.ini_online_pass = QByteArrayLiteral("\x93\xfa\x96\x7b"); // not UTF-8
    GlobalPageValues page = global_page_values(settings);
    read_global_page(page, settings);
    QCOMPARE(settings.ini_online_pass, QByteArrayLiteral("\x93\xfa\x96\x7b"));
    page.online_pass = QStringLiteral("neu-\u00e4");
    read_global_page(page, settings);
    QCOMPARE(settings.ini_online_pass, QByteArrayLiteral("neu-\xc3\xa4"));
}

// A day count of 0 means no expiry, so both the calendar and the time picker open on the given
// current time. The action is passed through unchanged.
void TestExpPages::expiry_page_without_expiry_shows_now() {
    const QDateTime now(QDate(2024, 5, 6), QTime(7, 8, 9));
    const ExpiryPageValues page = expiry_page_values(0, 1, now);
    QCOMPARE(page.calendar_date, now.date());
    QCOMPARE(page.picker, now);
    QCOMPARE(page.action, 1);
}

// The picker shows the stored expiry to the minute, while the calendar shows only its date. The
// current time given here plays no part.
void TestExpPages::expiry_page_shows_the_expiry() {
    const QDateTime expiry(QDate(2030, 1, 2), QTime(18, 30));
    const ExpiryPageValues page =
        expiry_page_values(to_day_count(expiry), 0, QDateTime(QDate(2024, 5, 6), QTime(7, 8)));
    QCOMPARE(page.calendar_date, expiry.date());
    QCOMPARE(page.picker, expiry);
    QCOMPARE(page.action, 0);
}

// With no title, the page shows the creation time in brackets as year, month and day in two digits
// joined by dots, then hour and minute. The time part uses the system's time separator, and the
// seconds (30 below) are dropped.
void TestExpPages::title_page_text_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("expected");
    QTest::newRow("title") << "Shopping"
                           << "Shopping";
    QTest::newRow("no title") << ""
                              << QStringLiteral("[24.03.07 09") + system_separators().time + "05]";
}

void TestExpPages::title_page_text() {
    QFETCH(QString, title);
    QFETCH(QString, expected);
    const double created = to_day_count(QDateTime(QDate(2024, 3, 7), QTime(9, 5, 30)));
    QCOMPARE(::title_page_text(title, created), expected);
}

// The start folder is the scripts folder only when the path names an existing file there, given
// either absolute or relative to the program folder. A missing file, the folder itself or an empty
// path all give the program folder.
void TestExpPages::script_start_folder_data() {
    QTest::addColumn<QString>("path"); // "<dir>" stands for the scripts folder
    QTest::addColumn<bool>("in_scripts");
    QTest::newRow("existing file") << "<dir>/run.js" << true;
    QTest::newRow("relative existing file") << "scripts/run.js" << true;
    QTest::newRow("missing file") << "<dir>/gone.js" << false;
    QTest::newRow("a folder") << "<dir>" << false;
    QTest::newRow("empty") << "" << false;
}

void TestExpPages::script_start_folder() {
    QFETCH(QString, path);
    QFETCH(bool, in_scripts);
    QTemporaryDir program;
    QVERIFY(program.isValid());
    const QString scripts = program.filePath(QStringLiteral("scripts"));
    QVERIFY(QDir().mkpath(scripts));
    QFile script(scripts + QStringLiteral("/run.js"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.close();
    // replace changes path in place, turning "<dir>" into the real scripts folder before the call.
    const QString folder = ::script_start_folder(path.replace("<dir>", scripts), program.path());
    QCOMPARE(folder, in_scripts ? scripts : program.path());
}

// The program folder's own help file wins when it exists. Otherwise the shipped reference under
// the share folder is returned, even though the test never creates that file.
void TestExpPages::help_file_data() {
    QTest::addColumn<bool>("own_file");
    QTest::addColumn<QString>("help");
    QTest::newRow("the program folder's own") << true << "home/Script Help & Sample/dmsref.hlp";
    QTest::newRow("else the shipped reference") << false << "share/docs/script-reference.html";
}

void TestExpPages::help_file() {
    QFETCH(bool, own_file);
    QFETCH(QString, help);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString own = root.filePath(QStringLiteral("home/Script Help & Sample/dmsref.hlp"));
    QVERIFY(QDir().mkpath(QFileInfo(own).path()));
    QFile file(own);
    // Without own_file the folder exists but the file does not, so only the file's presence
    // decides the result.
    if (own_file)
        QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QCOMPARE(script_help_file(root.filePath("home"), root.filePath("share")), root.filePath(help));
}

// The server field is trimmed and used only if it is an http or https address. Anything else falls
// back to the server address of a default Settings. The page path is then appended to the address
// kept.
void TestExpPages::web_pages_data() {
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("page");
    const QString fallback = Settings{}.ini_online_url + "/pages/about";
    QTest::newRow("typed server") << "https://notes.example:8443/q2"
                                  << "https://notes.example:8443/q2/pages/about";
    QTest::newRow("spaces around") << " http://10.0.0.2/quillomatic2 "
                                   << "http://10.0.0.2/quillomatic2/pages/about";
    QTest::newRow("empty field") << "" << fallback;
    QTest::newRow("no web address") << "notes.example/q2" << fallback;
    QTest::newRow("other scheme") << "file:///etc/q2" << fallback;
}

void TestExpPages::web_pages() {
    QFETCH(QString, server);
    QFETCH(QString, page);
    QCOMPARE(online_page(server, "/pages/about"), QUrl(page));
}

QTEST_APPLESS_MAIN(TestExpPages)
#include "test_exp_pages.moc"
