/*
 * Exercises how settings are read from and written back to an INI profile file and how picture
 * entries are parsed and built as comma text. Most tests write a small file through file_with,
 * pass it to read_settings, and then compare either fields of the Settings result or the list that
 * settings_entries produces, which is also what ProfileFile::write stores. Data-driven tests pin
 * down edge cases: out-of-range integers clamped or replaced by defaults, the scrambled and
 * percent-encoded password, numbered keys with gaps, and picture entries with too few or
 * out-of-range fields. Round-trip tests write Settings, read them back and require identical entry
 * lists.
 */
#include "comma_text.h"
#include "date_time.h"
#include "percent.h"
#include "picture_entry.h"
#include "settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void only_snap_set();
    void integer_values_data();
    void integer_values();
    void integer_values_are_bounded_data();
    void integer_values_are_bounded();
    void password_round_trip_data();
    void password_round_trip();
    void password_stored_form_data();
    void password_stored_form();
    void stored_password_is_kept_data();
    void stored_password_is_kept();
    void write_then_read_gives_the_same_settings();
    void recent_scripts_skip_gaps_and_keep_old_keys();
    void picture_count_shrinks_and_stale_keys_stay();
    void last_backup_unreadable_is_zero();
    void picture_entry_round_trip();
    void picture_entry_fields_data();
    void picture_entry_fields();
    void picture_entry_numbers_are_bounded_data();
    void picture_entry_numbers_are_bounded();
    void stored_picture_entries_data();
    void stored_picture_entries();

private:
    // One temporary directory serves every test; files inside it differ by name, so no test
    // depends on one written by another.
    QTemporaryDir dir;
    ProfileFile file_with(const QByteArray& content);
};

// The file name joins the current millisecond time with the data tag, so rows of one data-driven
// test each get their own file instead of reading a row before them.
ProfileFile TestSettings::file_with(const QByteArray& content) {
    const QString path = dir.filePath(
        QString("ini%1.ini").arg(QDateTime::currentMSecsSinceEpoch()) + QTest::currentDataTag());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return ProfileFile(path);
}

void TestSettings::only_snap_set() {
    const Settings s = read_settings(file_with("[setting]\nsnap=1\n"));
    QVERIFY(s.snap);
    Settings expected;
    expected.snap = true;
    // Comparing whole entry lists shows that setting one key leaves every other setting at the
    // value of a default-constructed Settings.
    QCOMPARE(settings_entries(s, {}, {}), settings_entries(expected, {}, {}));
    QCOMPARE(s.default_font.face, QString("ＭＳ Ｐゴシック"));
    QCOMPARE(s.ini_online_url, QString("http://localhost:8642/quillomatic2"));
    QCOMPARE(s.paper_bar_height, 15);
}

void TestSettings::integer_values_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("hotkey");
    QTest::newRow("hex") << QByteArray("0x1F") << 31;
    // A value with trailing letters is rejected as a whole and reads as 0, not as its leading
    // digits 12; the hex row shows that a 0x prefix is accepted.
    QTest::newRow("trailing letters") << QByteArray("12abc") << 0;
    QTest::newRow("decimal") << QByteArray("65") << 65;
}

void TestSettings::integer_values() {
    QFETCH(QByteArray, value);
    QFETCH(int, hotkey);
    QCOMPARE(read_settings(file_with("[setting]\nhotkey=" + value + "\n")).hotkey, hotkey);
}

// Each row names a key, the text stored for it and the text settings_entries then gives back. Some
// out-of-range values are clamped to the nearest limit (width 2147483647 gives 16384), while
// others fall back to a fixed value instead (width -2147483648 gives 100, bar height 2147483647
// gives 30); the last two rows show keys that are not bounded at all.
void TestSettings::integer_values_are_bounded_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("bounded");
    const QString setting = "setting";
    const QString global = "globalsetting";
    const QString font = "defaultfont";
    QTest::newRow("x far right") << global << "self.ini_posnewx"
                                 << "2147483647"
                                 << "32767";
    QTest::newRow("x far left") << global << "self.ini_posnewx"
                                << "-2147483648"
                                << "-32768";
    QTest::newRow("y just beyond") << global << "self.ini_posnewy"
                                   << "-32769"
                                   << "-32768";
    QTest::newRow("y inside") << global << "self.ini_posnewy"
                              << "-32768"
                              << "-32768";
    QTest::newRow("width least int") << setting << "default_paperwidth"
                                     << "-2147483648"
                                     << "100";
    QTest::newRow("width huge") << setting << "default_paperwidth"
                                << "2147483647"
                                << "16384";
    QTest::newRow("width inside") << setting << "default_paperwidth"
                                  << "100"
                                  << "100";
    QTest::newRow("height huge") << setting << "default_paperheight"
                                 << "2147483647"
                                 << "16384";
    QTest::newRow("height zero") << setting << "default_paperheight"
                                 << "0"
                                 << "30";
    QTest::newRow("bar huge") << setting << "paper_bar_height"
                              << "2147483647"
                              << "30";
    QTest::newRow("bar below") << setting << "paper_bar_height"
                               << "14"
                               << "15";
    QTest::newRow("bar inside") << setting << "paper_bar_height"
                                << "22"
                                << "22";
    QTest::newRow("script time limit zero") << setting << "scripttimeout"
                                            << "0"
                                            << "1";
    QTest::newRow("script time limit beyond an hour") << setting << "scripttimeout"
                                                      << "86400"
                                                      << "3600";
    QTest::newRow("picture size zero") << setting << "defaultpicturesize"
                                       << "0"
                                       << "50";
    QTest::newRow("picture size huge") << setting << "defaultpicturesize"
                                       << "0x7FFFFFFF"
                                       << "2000";
    QTest::newRow("hot key code") << setting << "hotkey"
                                  << "256"
                                  << "255";
    QTest::newRow("hot key modifiers") << setting << "hotkey_shift"
                                       << "-1"
                                       << "0";
    QTest::newRow("unknown hot key action kept: it does nothing") << setting << "hotkey_action"
                                                                  << "5"
                                                                  << "5";
    QTest::newRow("font size zero: default size") << font << "size"
                                                  << "0"
                                                  << "8";
    QTest::newRow("font size negative: default size") << font << "size"
                                                      << "-9"
                                                      << "8";
    QTest::newRow("font size huge: default size") << font << "size"
                                                  << "2147483647"
                                                  << "8";
    QTest::newRow("font size largest") << font << "size"
                                       << "1000"
                                       << "1000";
    QTest::newRow("font colour all bits") << font << "color"
                                          << "0xFFFFFFFF"
                                          << "0";
    QTest::newRow("font colour above 24 bits") << font << "color"
                                               << "16777216"
                                               << "16777215";
    QTest::newRow("autosave negative") << global << "ini_autosave_min"
                                       << "-2147483648"
                                       << "0";
    QTest::newRow("autosave huge") << global << "ini_autosave_min"
                                   << "2147483647"
                                   << "65535";
    QTest::newRow("proxy port") << global << "ini_online_proxyport"
                                << "65536"
                                << "65535";
    QTest::newRow("colour set index kept") << global << "ini_defaultpapercolor"
                                           << "-2147483648"
                                           << "-2147483648";
    QTest::newRow("script error kept") << setting << "scripterror"
                                       << "2147483647"
                                       << "2147483647";
}

void TestSettings::integer_values_are_bounded() {
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, bounded);
    const Settings s =
        read_settings(file_with(QString("[%1]\n%2=%3\n").arg(section, key, value).toUtf8()));
    const auto entries = settings_entries(s, {}, {});
    // The value is checked as settings_entries would write it, so the test covers both the bound
    // applied on reading and the text written back.
    const auto entry = std::find_if(entries.begin(), entries.end(), [&](const auto& e) {
        return e.section == section && e.key == key;
    });
    QVERIFY(entry != entries.end());
    QCOMPARE(entry->value, bounded);
}

void TestSettings::password_round_trip_data() {
    QTest::addColumn<QByteArray>("password");
    QTest::newRow("space and percent") << QByteArray("my pass%20word");
    QTest::newRow("UTF-8") << QByteArray("p\xC3\xA4ssw\xC3\xB6rd \xE6\x97\xA5");
    QTest::newRow("Latin-1") << QByteArray("p\xE4ss");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("plus") << QByteArray("a+b");
}

void TestSettings::password_round_trip() {
    QFETCH(QByteArray, password);
    Settings s;
    s.ini_online_pass = password;
    const ProfileFile file(dir.filePath("pass.ini"));
    QCOMPARE(file.write(settings_entries(s, {}, {})), QString());
    const QString stored = file.read_string("globalsetting", "ini_online_pass");
    // Whatever the password, the stored form must hold no space and, unless empty, must differ
    // from the plain bytes; the Latin-1 row shows that bytes which are not valid UTF-8 survive
    // too.
    QVERIFY(!stored.contains(u' '));
    if (!password.isEmpty())
        QVERIFY(stored != password);
    QCOMPARE(read_settings(file).ini_online_pass, password);
}

// Worked out by hand: each byte c is scrambled to (317 - c) mod 256, then
// letters, digits, "-", "." and "_" stay and every other byte is "%XX".
void TestSettings::password_stored_form_data() {
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QString>("stored");
    QTest::newRow("letters") << QByteArray("secret") << "%CA%D8%DA%CB%D8%C9";
    QTest::newRow("space") << QByteArray("a b") << "%DC%1D%DB";
    QTest::newRow("UTF-8 e acute") << QByteArray("\xC3\xA9") << "z%94";
    QTest::newRow("Latin-1 a umlaut") << QByteArray("\xE4") << "Y";
    QTest::newRow("equals and percent") << QByteArray("=%") << "%00%18";
    QTest::newRow("empty") << QByteArray() << "";
}

void TestSettings::password_stored_form() {
    QFETCH(QByteArray, password);
    QFETCH(QString, stored);
    QCOMPARE(encode_password(password), stored);
    QCOMPARE(decode_password(stored.toLatin1()), password);
}

// Stored texts as an older program or a hand edit may leave them, what they
// read as, and what the exit writes back (worked out by hand as above).
void TestSettings::stored_password_is_kept_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("broken encoding is taken whole")
        << QByteArray("abc%4") << QByteArray("\xDC\xDB\xDA\x18\x09") << QByteArray("abc%254");
    QTest::newRow("broken, not hexadecimal")
        << QByteArray("%G1") << QByteArray("\x18\xF6\x0C") << QByteArray("%25G1");
    QTest::newRow("broken, non-ASCII byte")
        << QByteArray("\xE9%4") << QByteArray("T\x18\x09") << QByteArray("%E9%254");
    QTest::newRow("lower-case hex digits")
        << QByteArray("%ec%db") << QByteArray("Qb") << QByteArray("%EC%DB");
    // On reading, "+" becomes a space (32), which the byte map turns into 0x1D; writing never uses
    // "+" and stores that space as %20.
    QTest::newRow("plus is a space") << QByteArray("%DC+%DB")
                                     << QByteArray("a\x1D"
                                                   "b")
                                     << QByteArray("%DC%20%DB");
}

void TestSettings::stored_password_is_kept() {
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, written);
    const ProfileFile file = file_with("[globalsetting]\nini_online_pass=" + stored + "\n");
    const Settings s = read_settings(file);
    QCOMPARE(s.ini_online_pass, password);
    // The write must succeed, shown by an empty error text, before the raw bytes are read back
    // from a fresh snapshot of the file.
    QCOMPARE(file.write(settings_entries(s, {}, {})), QString());
    QCOMPARE(file.snapshot().read_bytes("globalsetting", "ini_online_pass"), written);
}

void TestSettings::write_then_read_gives_the_same_settings() {
    Settings s;
    s.default_font = {"DejaVu Sans", 11, 255};
    // Each zorder value is a 17-digit timestamp text; the list passed to settings_entries ends up
    // under zorder2, as checked below.
    s.zorder = {"20260101000000000", "20250101000000000"};
    s.hotkey = 65;
    s.hotkey_shift = 6;
    s.hotkey_action = 1;
    s.snap = true;
    s.useMultiActive = true;
    s.scripterror = 3;
    s.defaultpicturesize = 320;
    s.default_paperwidth = 210;
    s.default_paperheight = 99;
    s.paper_bar_height = 30;
    s.scripttimeout = 5;
    s.recent_scripts = {"/home/u/a b.js", "/home/u/c.js"};
    s.ini_confirmremove = true;
    s.ini_horizscrollbar = true;
    s.ini_posnewx = 5;
    s.ini_posnewy = 6;
    s.ini_useautosave = true;
    s.ini_autosave_min = 9;
    s.ini_usebackup = true;
    s.last_backup = to_day_count(QDateTime(QDate(2026, 12, 11), QTime(8, 30, 15)));
    s.ini_dontarrangelockedmemo = true;
    s.ini_defaultpapercolor = 3;
    s.ini_pict_usepin = false;
    s.ini_pict_addframe = true;
    s.ini_online_url = "http://example.invalid/quillomatic2";
    s.ini_online_id = "me";
    s.ini_online_pass = "secret";
    s.ini_online_proxy = "proxy.local";
    s.ini_online_proxyport = 8080;

    const ProfileFile file(dir.filePath("full.ini"));
    // The second argument of settings_entries is written under the zorder2 key as comma text; "a
    // b" checks that a value with a space is stored and split back correctly.
    QCOMPARE(file.write(settings_entries(s, {"Quillomatic", "a b"}, {})), QString());
    const Settings read = read_settings(file);
    QCOMPARE(settings_entries(read, {"Quillomatic", "a b"}, {}),
             settings_entries(s, {"Quillomatic", "a b"}, {}));
    QCOMPARE(read_comma_text(file.read_string("setting", "zorder2")),
             (QStringList{"Quillomatic", "a b"}));
}

void TestSettings::recent_scripts_skip_gaps_and_keep_old_keys() {
    // Script numbers need not be contiguous: reading takes the scripts present in number order and
    // skips the missing ones.
    const ProfileFile file = file_with("[lastscripts]\nscript0=a.js\nscript2=c.js\nscript9=j.js\n");
    Settings s = read_settings(file);
    QCOMPARE(s.recent_scripts, (QStringList{"a.js", "c.js", "j.js"}));
    s.recent_scripts = {"new.js"};
    QCOMPARE(file.write(settings_entries(s, {}, {})), QString());
    // Writing one script replaces only script0; script2 and script9 stay in the file and are read
    // back after it.
    QCOMPARE(read_settings(file).recent_scripts, (QStringList{"new.js", "c.js", "j.js"}));
}

void TestSettings::picture_count_shrinks_and_stale_keys_stay() {
    const ProfileFile file(dir.filePath("pict.ini"));
    const Settings s;
    // The third argument lists picture entries; the first write stores five, the second only
    // three.
    QCOMPARE(file.write(settings_entries(s, {}, {"e0", "e1", "e2", "e3", "e4"})), QString());
    QCOMPARE(file.write(settings_entries(s, {}, {"n0", "n1", "n2"})), QString());
    QCOMPARE(file.read_int("pict", "count", -1), 3);
    QCOMPARE(file.read_string("pict", "2"), QString("n2"));
    // The count shrinks to 3, but keys 3 and 4 from the earlier write are not removed.
    QCOMPARE(file.read_string("pict", "3"), QString("e3"));
    QCOMPARE(file.read_string("pict", "4"), QString("e4"));
}

void TestSettings::last_backup_unreadable_is_zero() {
    // A date and time that cannot be parsed reads as day count 0.0, as does an empty value.
    QCOMPARE(
        read_settings(file_with("[globalsetting]\nlast_backup=31.12.2026 25:99\n")).last_backup,
        0.0);
    QCOMPARE(read_settings(file_with("[globalsetting]\nlast_backup=\n")).last_backup, 0.0);
}

void TestSettings::picture_entry_round_trip() {
    PictureEntry e;
    e.left = -20;
    e.top = 30;
    e.max_size = 250;
    e.stay_on_top = true;
    e.picture_path = "/home/u/My Pictures/a,b.png";
    e.memo_text = "line 1\r\nline \"2\"\r\n\r\nend";
    e.font_face = "DejaVu Serif";
    e.font_size = 14;
    e.font_color = 255;
    e.font_style = PictureEntry::bold | PictureEntry::strike_out;
    e.pin = false;
    e.pin_color = 3;
    e.created = 46003.51234567;
    e.pen_color = 65280;
    e.frame = true;
    const QString text = build_picture_entry(e);
    // Every entry is written as 15 comma fields; with stay_on_top set, the fourth field is -1.
    QCOMPARE(read_comma_text(text).size(), 15);
    QCOMPARE(read_comma_text(text)[3], QString("-1"));
    // The memo's line breaks must be escaped, since a raw newline would end the INI value; the
    // next test shows that \n reads back as CR LF.
    QVERIFY(!text.contains(u'\n'));
    const auto read = read_picture_entry(text, PictureEntry{});
    QVERIFY(read);
    QCOMPARE(build_picture_entry(*read), text);
}

// Fewer than five fields give no entry; with five or more, missing fields keep the values of the
// entry passed in (created 99.0 here), and an unreadable max size gives 200.
void TestSettings::picture_entry_fields_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("memo");
    QTest::addColumn<bool>("pin");
    QTest::addColumn<int>("font_size");
    QTest::addColumn<int>("max_size");
    QTest::addColumn<double>("created");
    QTest::newRow("four fields: no paper") << "1,2,3,0" << false << "" << true << 12 << 0 << 0.0;
    QTest::newRow("five fields: constructed values")
        << "1,2,x,0,/p.png" << true << "" << true << 12 << 200 << 99.0;
    QTest::newRow("memo with \\n")
        << "1,2,300,0,/p.png,a\\nb" << true << "a\r\nb" << true << 12 << 300 << 99.0;
    QTest::newRow("negative font size")
        << "1,2,300,0,p,m,Face,-16,0" << true << "m" << false << 16 << 300 << 99.0;
    QTest::newRow("True word for pin")
        << "1,2,300,0,p,m,Face,9,True,0,0,0,123.5" << true << "m" << true << 9 << 300 << 123.5;
}

void TestSettings::picture_entry_fields() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, memo);
    QFETCH(bool, pin);
    QFETCH(int, font_size);
    QFETCH(int, max_size);
    QFETCH(double, created);
    // Only created is set here, so rows that stop before the thirteenth field show created coming
    // from this entry.
    PictureEntry constructed;
    constructed.created = 99.0;
    const auto e = read_picture_entry(text, constructed);
    QCOMPARE(e.has_value(), valid);
    if (!valid)
        return;
    QCOMPARE(e->memo_text, memo);
    QCOMPARE(e->pin, pin);
    QCOMPARE(e->font_size, font_size);
    QCOMPARE(e->max_size, max_size);
    QCOMPARE(e->created, created);
    // No row reaches the frame and pen colour fields, so they must keep the defaults of the entry
    // passed in.
    QCOMPARE(e->frame, false);
    QCOMPARE(e->pen_color, 0);
}

// Each row compares the rebuilt text: coordinates clamp to 16-bit limits, max size to the range 50
// to 2000, colours to 0 to 16777215, the twelfth field to 0 to 3, and out-of-range font sizes
// become 12. Created is always written with eight decimals.
void TestSettings::picture_entry_numbers_are_bounded_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("bounded");
    QTest::newRow("largest") << "2147483647,2147483647,2147483647,0,p,m,F,2147483647,0,2147483647,"
                                "0,2147483647,1,2147483647,0"
                             << "32767,32767,2000,0,p,m,F,12,0,16777215,0,3,1.00000000,16777215,0";
    QTest::newRow("least") << "-2147483648,-2147483648,-2147483648,0,p,m,F,-2147483648,0,"
                              "-2147483648,0,-2147483648,1,-2147483648,0"
                           << "-32768,-32768,50,0,p,m,F,12,0,0,0,0,1.00000000,0,0";
    QTest::newRow("font size zero: default size") << "1,2,300,0,p,m,F,0,0,0,0,0,1,0,0"
                                                  << "1,2,300,0,p,m,F,12,0,0,0,0,1.00000000,0,0";
    QTest::newRow("font size negative largest") << "1,2,300,0,p,m,F,-1000,0,0,0,0,1,0,0"
                                                << "1,2,300,0,p,m,F,1000,0,0,0,0,1.00000000,0,0";
}

void TestSettings::picture_entry_numbers_are_bounded() {
    QFETCH(QString, text);
    QFETCH(QString, bounded);
    const auto entry = read_picture_entry(text, PictureEntry{});
    QVERIFY(entry);
    QCOMPARE(build_picture_entry(*entry), bounded);
}

// Entries are looked up by plain decimal key from 0 up to count, in that order, not by line order;
// keys such as 00, -1, 0x1 or +2 are ignored, a missing count or a negative one gives no entries,
// and of a repeated key the first one wins.
void TestSettings::stored_picture_entries_data() {
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("all entries") << QByteArray("count=2\n0=a\n1=b\n") << QStringList{"a", "b"};
    QTest::newRow("by number, not by line")
        << QByteArray("1=b\ncount=2\n0=a\n") << QStringList{"a", "b"};
    QTest::newRow("numbers from count on are left out")
        << QByteArray("count=1\n0=a\n1=b\n") << QStringList{"a"};
    QTest::newRow("a missing number is skipped")
        << QByteArray("count=3\n0=a\n2=c\n") << QStringList{"a", "c"};
    QTest::newRow("largest count") << QByteArray("count=2147483647\n0=a\n") << QStringList{"a"};
    QTest::newRow("no count, no entries") << QByteArray("0=a\n") << QStringList{};
    QTest::newRow("negative count") << QByteArray("count=-1\n0=a\n") << QStringList{};
    QTest::newRow("only plain numbers name entries")
        << QByteArray("count=5\n00=x\n-1=y\n0x1=z\n+2=w\n3=d\n") << QStringList{"d"};
    QTest::newRow("the first of a repeated number")
        << QByteArray("count=1\n0=a\n0=b\n") << QStringList{"a"};
}

void TestSettings::stored_picture_entries() {
    QFETCH(QByteArray, section);
    QFETCH(QStringList, entries);
    // The [setting] section after [pict] also holds a key named 1, so an entry picked up from
    // outside [pict] would make the list differ.
    const ProfileFile file = file_with("[pict]\n" + section + "[setting]\n1=no\n");
    QCOMPARE(::stored_picture_entries(file.snapshot()), entries);
}

QTEST_APPLESS_MAIN(TestSettings)
#include "test_settings.moc"
