/*
 * Tests write_comma_text and read_comma_text, which join a string list into one comma-separated
 * line and split such a line back into a list. Each *_data slot fills a table of named rows, and
 * the matching slot fetches its columns and compares the results. The write rows fix when an item
 * gets quotes and that quotes inside an item are doubled. The read rows fix how blanks, trailing
 * commas, unterminated quotes and a NUL are handled. The round_trip rows check that reading
 * written text gives back the original list.
 */
#include "comma_text.h"

#include <QTest>

class TestCommaText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void write_data();
    void write();
    void read_data();
    void read();
    void round_trip_data();
    void round_trip();
};

void TestCommaText::write_data() {
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("text");
    // An empty list gives empty text. A list holding one empty item must quote it, because the
    // read row "empty" shows that empty text reads back as no items.
    QTest::newRow("empty list") << QStringList{} << "";
    QTest::newRow("one empty item") << QStringList{""} << "\"\"";
    QTest::newRow("plain items") << QStringList{"a", "b"} << "a,b";
    QTest::newRow("space quoted") << QStringList{"hello world"} << "\"hello world\"";
    QTest::newRow("comma quoted") << QStringList{"hello, world", "x"} << "\"hello, world\",x";
    QTest::newRow("quote doubled") << QStringList{"say \"hi\""} << "\"say \"\"hi\"\"\"";
    QTest::newRow("lone quote quoted") << QStringList{"a\"b"} << "\"a\"\"b\"";
    QTest::newRow("tab quoted") << QStringList{"a\tb"} << "\"a\tb\"";
    // Among other items an empty item needs no quotes, because the commas on either side keep its
    // place.
    QTest::newRow("empty among others unquoted") << QStringList{"a", "", "b"} << "a,,b";
    QTest::newRow("trailing empty") << QStringList{"a", ""} << "a,";
    QTest::newRow("non-ASCII plain") << QStringList{"メモ", "é"} << "メモ,é";
    // Backslashes are not escapes and are written as they are. Only the space forces quoting here.
    QTest::newRow("path with backslashes") << QStringList{"C:\\a b\\c.js"} << "\"C:\\a b\\c.js\"";
}

void TestCommaText::write() {
    QFETCH(QStringList, items);
    QFETCH(QString, text);
    QCOMPARE(write_comma_text(items), text);
}

void TestCommaText::read_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("empty") << "" << QStringList{};
    // Blanks alone give no items, the same as empty text, not one empty item.
    QTest::newRow("only blanks") << "  \t " << QStringList{};
    QTest::newRow("two quotes") << "\"\"" << QStringList{""};
    // Outside quotes a space ends an item just as a comma does. That is why write must quote any
    // item holding a space.
    QTest::newRow("unquoted space separates") << "hello world" << QStringList{"hello", "world"};
    QTest::newRow("leading blanks skipped") << "  a,b" << QStringList{"a", "b"};
    QTest::newRow("blanks around comma") << "a , b" << QStringList{"a", "b"};
    QTest::newRow("final comma adds empty") << "a," << QStringList{"a", ""};
    // A final comma followed only by blanks adds nothing. A final comma at the very end adds an
    // empty item, as the row above shows.
    QTest::newRow("comma then blank adds nothing") << "a, " << QStringList{"a"};
    // Two commas give three empty items: one before each comma and one after the last.
    QTest::newRow("two commas") << ",," << QStringList{"", "", ""};
    QTest::newRow("doubled quote") << "\"a\"\"b\"" << QStringList{"a\"b"};
    // A closing quote ends the item even without a comma, so the text after it starts a new item.
    QTest::newRow("quoted then text") << "\"ab\"cd" << QStringList{"ab", "cd"};
    QTest::newRow("unterminated quote runs to end") << "\"abc, d" << QStringList{"abc, d"};
    // A quote is special only at the start of an item. Inside unquoted text it is kept as an
    // ordinary character.
    QTest::newRow("quote inside unquoted item") << "a\"b" << QStringList{"a\"b"};
    // A NUL character stops reading, so everything after it, here ",c", is dropped.
    QTest::newRow("nul ends the text") << QString("a,b") + QChar(0) + ",c" << QStringList{"a", "b"};
    // A full line with 14 fields: decimal numbers, an empty quoted field and a quoted title that
    // holds a comma.
    QTest::newRow("header-like")
        << "150,60,1,2,0,0,1,46000.50000000,0.00000000,\"\",0,\"a title, with comma\",0,1"
        << QStringList{"150",        "60", "1", "2",
                       "0",          "0",  "1", "46000.50000000",
                       "0.00000000", "",   "0", "a title, with comma",
                       "0",          "1"};
}

void TestCommaText::read() {
    QFETCH(QString, text);
    QFETCH(QStringList, items);
    QCOMPARE(read_comma_text(text), items);
}

// Whatever the items hold, writing and reading gives the same list back.
void TestCommaText::round_trip_data() {
    QTest::addColumn<QStringList>("items");
    QTest::newRow("command line") << QStringList{"/n", "hello, world", "/c", "red"};
    QTest::newRow("argument with a quote") << QStringList{"/n", "say \"x\""};
    // Leading and trailing spaces must survive the round trip, even though read skips blanks
    // before an item.
    QTest::newRow("spaces inside") << QStringList{" lead", "trail ", "mid dle"};
    QTest::newRow("empty items") << QStringList{"", "", ""};
    // An empty first item must come back, even though read skips leading blanks before it.
    QTest::newRow("first empty") << QStringList{"", "a"};
    QTest::newRow("line breaks") << QStringList{"a\r\nb", "c\nd"};
    QTest::newRow("non-BMP") << QStringList{"😀 note", "漢字"};
}

void TestCommaText::round_trip() {
    QFETCH(QStringList, items);
    QCOMPARE(read_comma_text(write_comma_text(items)), items);
}

QTEST_APPLESS_MAIN(TestCommaText)
#include "test_comma_text.moc"
