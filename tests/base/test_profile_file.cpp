/*
 * Tests the profile code: profile_lookup, profile_assign and profile_assign_all, which read and
 * edit a list of INI-style lines, and ProfileFile, which applies them to a file on disk. Section
 * and key names match without regard to case, and blanks around '=' are ignored on lookup. An
 * assign replaces a key in place, adds a new key after its section's last key, or adds a new
 * section at the end. profile_assign_all must give the same lines as the same assigns made one at
 * a time. The file tests cover defaults for a missing file, creation on first write, keeping lines
 * that other programs add, byte-exact preservation of unwritten lines and error texts that name
 * the path.
 */
#include "profile_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TestProfileFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lookup_data();
    void lookup();
    void assign_data();
    void assign();
    void assign_all_is_one_assign_after_another();
    void missing_file_reads_defaults_and_first_write_creates_it();
    void write_keeps_foreign_edits();
    void lines_not_written_keep_their_bytes();
    void unwritable_folder_names_the_file();
    void unreadable_file_is_left_alone();
};

namespace {

// The sample holds a comment, two sections, a key with blanks around '=', a value holding a comma,
// an empty line and an empty value.
const ProfileLines sample = {
    "; comment", "[Setting]",       "Snap = 1",         "zorder=a,b",
    "",          "[globalsetting]", "ini_online_id=me", "empty=",
};

} // namespace

void TestProfileFile::lookup_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("found");
    // "Snap = 1" is found through SNAP, so the match ignores case and trims the blanks around '='.
    QTest::newRow("case-insensitive names") << "setting"
                                            << "SNAP"
                                            << "1" << true;
    QTest::newRow("plain") << "setting"
                           << "zorder"
                           << "a,b" << true;
    QTest::newRow("other section") << "globalsetting"
                                   << "ini_online_id"
                                   << "me" << true;
    // An empty value still counts as found. A missing key gives an empty optional instead.
    QTest::newRow("empty value is found") << "globalsetting"
                                          << "empty"
                                          << "" << true;
    // Keys are looked up only within the named section.
    QTest::newRow("key of another section") << "setting"
                                            << "ini_online_id"
                                            << "" << false;
    QTest::newRow("missing section") << "pict"
                                     << "count"
                                     << "" << false;
}

void TestProfileFile::lookup() {
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, found);
    const auto result = profile_lookup(sample, section, key);
    QCOMPARE(result.has_value(), found);
    if (found)
        QCOMPARE(QString::fromUtf8(*result), value);
}

void TestProfileFile::assign_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<ProfileLines>("lines");
    // The replaced line is rewritten as key=value without blanks, keeping the file's own spelling
    // of the key, "Snap".
    QTest::newRow("replace in place")
        << "SETTING"
        << "snap"
        << "0" << ProfileLines{"; comment", "[Setting]",       "Snap=0",           "zorder=a,b",
                               "",          "[globalsetting]", "ini_online_id=me", "empty="};
    // Writing the value a key already has leaves its line untouched, blanks included.
    QTest::newRow("unchanged value keeps its line") << "setting"
                                                    << "SNAP"
                                                    << "1" << sample;
    // A new key goes after the section's last key and before the blank line that follows it.
    QTest::newRow("new key after the section's last key")
        << "setting"
        << "hotkey"
        << "5" << ProfileLines{"; comment",       "[Setting]",        "Snap = 1",
                               "zorder=a,b",      "hotkey=5",         "",
                               "[globalsetting]", "ini_online_id=me", "empty="};
    QTest::newRow("new section at the end")
        << "pict"
        << "count"
        << "0"
        << ProfileLines{"; comment",       "[Setting]",        "Snap = 1", "zorder=a,b", "",
                        "[globalsetting]", "ini_online_id=me", "empty=",   "[pict]",     "count=0"};
    // CR and LF each become a space, so a value cannot add a line or a section header to the file.
    QTest::newRow("line breaks cannot add lines")
        << "globalsetting"
        << "empty"
        << "a\r\n[x]\ny=1"
        << ProfileLines{"; comment", "[Setting]",       "Snap = 1",         "zorder=a,b",
                        "",          "[globalsetting]", "ini_online_id=me", "empty=a  [x] y=1"};
}

void TestProfileFile::assign() {
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(ProfileLines, lines);
    ProfileLines result = sample;
    profile_assign(result, section, key, value);
    QCOMPARE(result, lines);
    ProfileLines all_at_once = sample;
    // Each row is also run through profile_assign_all with a single entry, which must give the
    // same lines.
    profile_assign_all(all_at_once, {{section, key, value}});
    QCOMPARE(all_at_once, lines);
}

// The settings are written at exit in one pass, however long the file: the
// same lines as writing one key after the other.
void TestProfileFile::assign_all_is_one_assign_after_another() {
    // The entries mix the case of section names, repeat keys such as hotkey, and add new sections
    // and keys. The batch must end with the same lines that the one-at-a-time sequence gives.
    const QList<ProfileFile::Entry> entries = {
        {"setting", "snap", "0"},         {"pict", "count", "2"},
        {"Setting", "hotkey", "5"},       {"globalsetting", "EMPTY", "x"},
        {"lastscripts", "0", "/a.js"},    {"PICT", "0", "1,2,3"},
        {"setting", "HOTKEY", "6"},       {"setting", "zorder", "a,b"},
        {"globalsetting", "new", "y\nz"}, {"lastscripts", "1", "/b.js"},
    };
    // Start from the sample, from no lines, from a header ending in CR, and from a file with two
    // [setting] sections.
    for (const ProfileLines& start :
         {sample, ProfileLines(), ProfileLines{"[setting]\r"},
          ProfileLines{"[x]", "[setting]", "a=1", "[setting]", "b=2"}}) {
        ProfileLines one_by_one = start;
        for (const ProfileFile::Entry& entry : entries)
            profile_assign(one_by_one, entry.section, entry.key, entry.value);
        ProfileLines all_at_once = start;
        profile_assign_all(all_at_once, entries);
        QCOMPARE(all_at_once, one_by_one);
    }
}

void TestProfileFile::missing_file_reads_defaults_and_first_write_creates_it() {
    QTemporaryDir dir;
    const ProfileFile file(dir.filePath("ini.ini"));
    QCOMPARE(file.read_int("setting", "snap", 7), 7);
    QCOMPARE(file.read_string("setting", "face", "x"), QString("x"));
    // Reading a missing file returns the defaults and does not create the file.
    QVERIFY(!QFile::exists(file.path()));

    const QString long_value(3000, u'z');
    // write returns an empty string on success and an error text otherwise.
    QCOMPARE(file.write({{"setting", "isFirstrun", "1"}, {"pict", "0", long_value}}), QString());
    QCOMPARE(file.read_int("setting", "isfirstrun", 0), 1);
    // A value longer than max_value_length is cut to that length when written.
    QCOMPARE(file.read_string("pict", "0").size(), ProfileFile::max_value_length);
    // After the write the folder holds only ini.ini.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"ini.ini"});
}

void TestProfileFile::write_keeps_foreign_edits() {
    QTemporaryDir dir;
    const ProfileFile file(dir.filePath("ini.ini"));
    QCOMPARE(file.write_string("setting", "snap", "1"), QString());
    {
        // Lines are appended outside ProfileFile between two writes. The second write must keep
        // them, so it cannot work only from lines it had read before.
        QFile raw(file.path());
        QVERIFY(raw.open(QIODevice::Append));
        raw.write("[mine]\r\nkept=yes\r\n");
    }
    QCOMPARE(file.write_string("setting", "hotkey", "65"), QString());
    QCOMPARE(file.read_string("mine", "kept"), QString("yes"));
    QCOMPARE(file.read_int("setting", "snap", 0), 1);
    QCOMPARE(file.read_int("setting", "hotkey", 0), 65);
}

void TestProfileFile::lines_not_written_keep_their_bytes() {
    // An older file: a byte-order mark, CR LF line ends, a Shift-JIS face
    // name, a Shift-JIS section name and a Latin-1 value.
    const QByteArray old_content = "\xEF\xBB\xBF[setting]\r\n"
                                   "snap=0\r\n"
                                   "face=\x82\x6C\x82\x72\r\n"
                                   "[\x83\x81\x83\x82]\r\n"
                                   "note=caf\xE9\r\n";
    QTemporaryDir dir;
    const ProfileFile file(dir.filePath("ini.ini"));
    {
        QFile raw(file.path());
        QVERIFY(raw.open(QIODevice::WriteOnly));
        raw.write(old_content);
    }
    // The face name is read and written back unchanged, so its line must keep its original bytes.
    const QString face = file.read_string("setting", "face");
    QCOMPARE(file.write({{"setting", "snap", "1"},
                         {"setting", "face", face},
                         {"setting", "hotkey", "65"},
                         {"globalsetting", "ini_online_id", "me"}}),
             QString());

    QFile raw(file.path());
    QVERIFY(raw.open(QIODevice::ReadOnly));
    // The byte-order mark and the CR LF line ends stay. snap is replaced in place, hotkey follows
    // the last key of [setting], and the new section goes at the end with CR LF line ends.
    QCOMPARE(raw.readAll(), QByteArray("\xEF\xBB\xBF[setting]\r\n"
                                       "snap=1\r\n"
                                       "face=\x82\x6C\x82\x72\r\n"
                                       "hotkey=65\r\n"
                                       "[\x83\x81\x83\x82]\r\n"
                                       "note=caf\xE9\r\n"
                                       "[globalsetting]\r\n"
                                       "ini_online_id=me\r\n"));
}

void TestProfileFile::unwritable_folder_names_the_file() {
    const ProfileFile file("/nonexistent-folder/ini.ini");
    const QString error = file.write_string("setting", "snap", "1");
    // On failure the error text names the file's path.
    QVERIFY(error.contains("/nonexistent-folder/ini.ini"));
}

// A settings file that exists but cannot be read must not be replaced by one
// holding only the keys written now.
void TestProfileFile::unreadable_file_is_left_alone() {
    QTemporaryDir folder;
    const QString path = folder.filePath("ini.ini");
    // A folder at the file's path exists but cannot be read as a file.
    QVERIFY(QDir().mkpath(path + "/kept")); // exists, but reads as no file
    const QString error = ProfileFile(path).write_string("setting", "snap", "1");
    // The write fails with a "Cannot read" error for the path, and the next check shows the folder
    // and its contents are left in place.
    QVERIFY2(error.startsWith("Cannot read \"" + path), qPrintable(error));
    QVERIFY(QFileInfo(path + "/kept").isDir());
}

QTEST_APPLESS_MAIN(TestProfileFile)
#include "test_profile_file.moc"
