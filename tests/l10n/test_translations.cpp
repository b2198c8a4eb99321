/*
 * Checks parsing and lookup through Translations::parse and find, byte decoding through
 * decode_text_file, and file selection through find_translation_file and read_translations. The
 * lookup rows fix the format. A line splits at its first unescaped '='. Keys and values are
 * trimmed of spaces and control characters. The first entry for a key wins. Values are cut to 255
 * characters before trimming. LF, CRLF and a lone CR all end a line. The file-choice rows build
 * program and shipped folders in a temporary directory.
 */
#include "translations.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestTranslations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lookup_data();
    void lookup();
    void decoding_data();
    void decoding();
    void file_choice_data();
    void file_choice();
};

void TestTranslations::lookup_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("designed");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("shown");
    const QString long_value(300, u'x');
    QTest::newRow("entry") << "Trash can ... = Papierkorb ..."
                           << "Trash can ..." << true << "Papierkorb ...";
    QTest::newRow("spaces around key and value") << "  New=  Neu  "
                                                 << "New" << true << "Neu";
    QTest::newRow("control characters trimmed") << "\tNew\x01=Neu\t"
                                                << "New" << true << "Neu";
    QTest::newRow("first entry wins") << "New=Neu\nNew=Nouveau"
                                      << "New" << true << "Neu";
    // Cutting 300 'x' to 255 shows the limit on value length.
    QTest::newRow("value cut to 255")
        << "Long=" + long_value << "Long" << true << long_value.left(255);
    // " " plus 300 'x' is cut to 255 characters (a space and 254 'x'), and trimming then leaves
    // 254. This proves the cut happens before trimming.
    QTest::newRow("cut before trim")
        << "Long= " + long_value << "Long" << true << long_value.left(254);
    QTest::newRow("LF") << "Old=Alt\nNew=Neu"
                        << "New" << true << "Neu";
    QTest::newRow("CRLF") << "Old=Alt\r\nNew=Neu\r\n"
                          << "New" << true << "Neu";
    // If a lone CR did not end the line, the value of Old would run on into "New=Neu".
    QTest::newRow("CR") << "Old=Alt\rNew=Neu"
                        << "Old" << true << "Alt";
    QTest::newRow("key ends at the first =") << "a=b=c"
                                             << "a" << true << "b=c";
    // "\=" in a key becomes a plain '='. The double space inside the key is kept, so trimming
    // affects only the ends.
    QTest::newRow("an escaped = belongs to the key")
        << "Hotkey  (0\\=disable)=Taste (0 = aus)"
        << "Hotkey  (0=disable)" << true << "Taste (0 = aus)";
    QTest::newRow("two escaped = in the key") << "a\\=b \\= c=d"
                                              << "a=b = c" << true << "d";
    // A backslash not followed by '=' stays in the key, and escaping is undone only in the key:
    // the value "y\=z" keeps its backslash.
    QTest::newRow("a backslash elsewhere stays") << "C:\\x=y\\=z"
                                                 << "C:\\x" << true << "y\\=z";
    QTest::newRow("empty key") << "New=Neu\n=Leer"
                               << "" << true << "Leer";
    QTest::newRow("empty value") << "New="
                                 << "New" << true << "";
    QTest::newRow("line without = ignored") << "New\nOld=Alt"
                                            << "New" << false << "";
    QTest::newRow("keys are case-sensitive") << "new=neu"
                                             << "New" << false << "";
    // The '&' is part of the key, so "Undo" and "&Undo" are separate entries.
    QTest::newRow("access-key marker is part of the key") << "Undo=Rückgängig\n&Undo=&Rückgängig"
                                                          << "&Undo" << true << "&Rückgängig";
    // An empty key is found only when a line starting with '=' exists.
    QTest::newRow("no empty key without its line") << "New=Neu"
                                                   << "" << false << "";
}

void TestTranslations::lookup() {
    QFETCH(QString, file);
    QFETCH(QString, designed);
    QFETCH(bool, found);
    QFETCH(QString, shown);
    const std::optional<QString> value = Translations::parse(file).find(designed);
    QCOMPARE(value.has_value(), found);
    if (found)
        QCOMPARE(*value, shown);
}

// UTF-8 is taken whatever the language code is, and a leading byte order mark is dropped. Bytes
// that are not valid UTF-8 are decoded in a legacy encoding chosen by the language code:
// Windows-1252 for DEU and Shift_JIS for JPN, as the row names give them.
void TestTranslations::decoding_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("language_code");
    QTest::addColumn<QString>("text");
    QTest::newRow("UTF-8") << QByteArray("Green=Gr\xc3\xbcn") << "DEU"
                           << "Green=Grün";
    QTest::newRow("UTF-8 Japanese on a German system") << QByteArray("Red=\xe8\xb5\xa4") << "DEU"
                                                       << "Red=赤";
    QTest::newRow("byte order mark dropped") << QByteArray("\xef\xbb\xbfNew=Neu") << "DEU"
                                             << "New=Neu";
    QTest::newRow("Windows-1252") << QByteArray("Green=Gr\xfcn") << "DEU"
                                  << "Green=Grün";
    QTest::newRow("Shift_JIS") << QByteArray("Red=\x90\xd4") << "JPN"
                               << "Red=赤";
}

void TestTranslations::decoding() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, language_code);
    QFETCH(QString, text);
    QCOMPARE(decode_text_file(bytes, language_code), text);
}

void TestTranslations::file_choice_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("program folder's own wins")
        << QStringList{"program/messages_DEU.prop", "shipped/messages_DEU.prop"}
        << "program/messages_DEU.prop";
    QTest::newRow("shipped file without one of its own")
        << QStringList{"shipped/messages_DEU.prop"} << "shipped/messages_DEU.prop";
    // No fallback to another language: a JPN file and an ENU file give nothing for DEU.
    QTest::newRow("other language only")
        << QStringList{"program/messages_JPN.prop", "shipped/messages_ENU.prop"} << "";
    QTest::newRow("none") << QStringList{} << "";
}

void TestTranslations::file_choice() {
    QFETCH(QStringList, files);
    QFETCH(QString, chosen);
    QTemporaryDir root;
    QDir folder(root.path());
    QVERIFY(folder.mkpath("program") && folder.mkpath("shipped"));
    for (const QString& name : files) {
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Each file maps its own relative path to itself, so finding the chosen path as a key
        // shows which file read_translations read.
        QVERIFY(file.write(name.toUtf8() + "=" + name.toUtf8()) > 0);
    }
    const QString program = folder.filePath("program");
    const QString shipped = folder.filePath("shipped");
    // The expected result is the absolute path of the chosen file, or a null QString when no file
    // fits.
    QCOMPARE(find_translation_file("DEU", program, shipped),
             chosen.isEmpty() ? QString() : folder.filePath(chosen));
    // What is read is the chosen file's content.
    const std::optional<QString> value = read_translations("DEU", program, shipped).find(chosen);
    // When nothing is chosen, find("") must fail, because no file was read and so no line has an
    // empty key.
    QCOMPARE(value.has_value(), !chosen.isEmpty());
}

QTEST_GUILESS_MAIN(TestTranslations)
#include "test_translations.moc"
