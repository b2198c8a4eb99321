/*
 * Tests the header line of a paper file. build_header_line writes a PaperRecord as comma text, and
 * read_header_line parses such a line back into an optional record. The parser rejects lines that
 * do not describe a paper and bounds numbers that are out of range. Round trips check that
 * building, reading and building again gives the same line, whatever the title holds. Line breaks
 * in text fields are checked through whole file bytes: paper_file_bytes writes the file and
 * read_paper_bytes reads it back.
 */
#include "comma_text.h"
#include "paper_file.h"
#include "paper_header.h"

#include <QTextCursor>

#include <QTest>

class TestPaperHeader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void new_paper_header();
    void round_trip_data();
    void round_trip();
    void line_breaks_cannot_split_the_header();
    void read_data();
    void read();
    void numbers_are_bounded();
};

namespace {

// Every field is set away from its default, including a negative left, a title with a comma and
// quotes, and a path with a space. A field written or read in the wrong place therefore changes
// the round trip.
PaperRecord sample() {
    PaperRecord r;
    r.width = 210;
    r.height = 15;
    r.left = -40;
    r.top = 1200;
    r.locked = true;
    r.stay_on_top = true;
    r.created = 46003.51234567;
    r.expire_date = 46010.25;
    r.colors = paper_color_sets[3].colors;
    r.scroll_bars = true;
    r.script_interval = 30;
    r.script_path = "/home/u/my scripts/clock.js";
    r.rolled_height = 140;
    r.title = "Groceries, \"weekly\"";
    r.script_output = 2;
    r.expire_action = 1;
    return r;
}

// Fourteen fields, the shortest line read as a paper. Rows append to it: 16 fields for scroll
// bars, and 20 or 22 for script, rolled height and title.
const QString fourteen = "150,60,10,20,0,1,1,46003.50000000,0.00000000,1,2,3,4,5";

} // namespace

void TestPaperHeader::new_paper_header() {
    PaperRecord r;
    r.created = 46003.5;
    // A record with only created set writes the values a new paper starts with.
    const QString line = build_header_line(r);
    QCOMPARE(line, QString("160,80,100,100,0,0,1,46003.50000000,0.00000000,11270143,4966143,"
                           "3684664,2185089,10198429,0,0,0,\"\",0,\"\",0,0"));
    const QStringList fields = read_comma_text(line);
    // In the 22 fields, index 17 is the script path and index 19 the title. Both are written as ""
    // and read back empty.
    QCOMPARE(fields.size(), 22);
    QCOMPARE(fields[17], QString());
    QCOMPARE(fields[19], QString());
}

void TestPaperHeader::round_trip_data() {
    QTest::addColumn<QString>("title");
    QTest::newRow("quote and comma") << "Groceries, \"weekly\"";
    QTest::newRow("space") << "to do";
    QTest::newRow("non-ASCII") << "買い物 リスト";
    QTest::newRow("empty") << "";
    QTest::newRow("backslashes") << "C:\\notes\\{x}";
}

void TestPaperHeader::round_trip() {
    QFETCH(QString, title);
    PaperRecord r = sample();
    r.title = title;
    const QString line = build_header_line(r);
    // Commas and quotes in the title must not add fields, so the count stays 22.
    QCOMPARE(read_comma_text(line).size(), 22);
    const auto read = read_header_line(line);
    QVERIFY(read);
    // Building again from what was read must give the very same line, which catches any field that
    // does not survive the trip.
    QCOMPARE(build_header_line(*read), line);
    QCOMPARE(read->title, title);
    QCOMPARE(read->height, 15);
    QCOMPARE(read->rolled_height, 140);
    QCOMPARE(read->colors, paper_color_sets[3].colors);
}

void TestPaperHeader::line_breaks_cannot_split_the_header() {
    PaperRecord r = sample();
    // Each of \n, \r\n and U+2029 becomes a space. \r\n becomes two, so the title reads "two lines
    // and more", and the header stays one line of the file.
    r.title = "two\nlines\r\nand\u2029more";
    r.script_path = "/tmp/odd\nname.js";
    QTextDocument document;
    QTextCursor(&document).insertText("body");
    const auto content = read_paper_bytes(paper_file_bytes(r, document, {}));
    QVERIFY(content);
    QCOMPARE(content->record.title, QString("two lines  and more"));
    QCOMPARE(content->record.script_path, QString("/tmp/odd name.js"));
    QCOMPARE(content->body->toPlainText(), QString("body"));
}

void TestPaperHeader::read_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("is_paper");
    QTest::addColumn<int>("width");
    QTest::addColumn<quint32>("paper_color");
    QTest::addColumn<bool>("scroll_bars");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("rolled_height");
    QTest::newRow("older file of 14 fields")
        << fourteen << true << 150 << quint32(1) << false << "" << 0;
    // Eleven or thirteen fields fall short of the fourteen needed, so these lines are no paper.
    QTest::newRow("11 fields is no paper")
        << "150,60,10,20,0,1,1,46003.5,0,1,2" << false << 0 << quint32(0) << false << "" << 0;
    QTest::newRow("13 fields is no paper")
        << "150,60,10,20,0,1,1,46003.5,0,1,2,3,4" << false << 0 << quint32(0) << false << "" << 0;
    // A width of "x" falls back to 160, the new-paper width written by build_header_line, and an
    // empty colour field takes the new-paper colour. A non-numeric flag or creation value, by
    // contrast, rejects the whole line.
    QTest::newRow("empty colour field takes its default")
        << "x,60,10,20,0,1,1,46003.5,0,,2,3,4,5" << true << 160 << new_paper_colors.paper_color
        << false << "" << 0;
    // The colour field also accepts hex, so 0xFF reads as 255.
    QTest::newRow("hex colour") << "150,60,10,20,0,1,1,46003.5,0,0xFF,2,3,4,5" << true << 150
                                << quint32(255) << false << "" << 0;
    QTest::newRow("flag not a number") << "150,60,10,20,yes,1,1,46003.5,0,1,2,3,4,5" << false << 0
                                       << quint32(0) << false << "" << 0;
    QTest::newRow("created not a number")
        << "150,60,10,20,0,1,1,today,0,1,2,3,4,5" << false << 0 << quint32(0) << false << "" << 0;
    QTest::newRow("created out of range")
        << "150,60,10,20,0,1,1,1e12,0,1,2,3,4,5" << false << 0 << quint32(0) << false << "" << 0;
    // The fifteenth and sixteenth fields: an "x" in the sixteenth, the scroll bars flag, rejects
    // the line.
    QTest::newRow("scroll bars flag not a number")
        << fourteen + ",0,x" << false << 0 << quint32(0) << false << "" << 0;
    QTest::newRow("all 22 fields") << fourteen + ",0,1,5,\"/a b.js\",99,\"a, title\",1,1" << true
                                   << 150 << quint32(1) << true << "a, title" << 99;
    // This line has 20 fields. A bad rolled height reads as 0 instead of rejecting the line, and
    // the title "t" is still taken from the twentieth field.
    QTest::newRow("bad rolled height reads 0")
        << fourteen + ",0,1,5,\"\",x,t" << true << 150 << quint32(1) << true << "t" << 0;
    QTest::newRow("empty line") << "" << false << 0 << quint32(0) << false << "" << 0;
    // 32767 is cut down to max_paper_extent, and the lowest int becomes a width of 1.
    QTest::newRow("huge size is bounded") << "32767,32767,10,20,0,1,1,46003.5,0,1,2,3,4,5" << true
                                          << max_paper_extent << quint32(1) << false << "" << 0;
    QTest::newRow("negative width is bounded") << "-2147483648,60,10,20,0,1,1,46003.5,0,1,2,3,4,5"
                                               << true << 1 << quint32(1) << false << "" << 0;
    QTest::newRow("huge rolled height is bounded")
        << fourteen + ",0,1,5,\"\",2147483647,t" << true << 150 << quint32(1) << true << "t"
        << max_paper_extent;
}

void TestPaperHeader::read() {
    QFETCH(QString, line);
    QFETCH(bool, is_paper);
    QFETCH(int, width);
    QFETCH(quint32, paper_color);
    QFETCH(bool, scroll_bars);
    QFETCH(QString, title);
    QFETCH(int, rolled_height);
    const auto r = read_header_line(line);
    QCOMPARE(r.has_value(), is_paper);
    // For a rejected line only the missing value is checked.
    if (!r)
        return;
    QCOMPARE(r->width, width);
    QCOMPARE(r->colors.paper_color, paper_color);
    QCOMPARE(r->scroll_bars, scroll_bars);
    QCOMPARE(r->title, title);
    QCOMPARE(r->rolled_height, rolled_height);
    // All accepted rows share the fields that read as stay on top and not locked.
    QCOMPARE(r->stay_on_top, true);
    QCOMPARE(r->locked, false);
}

// Numbers near the ends of int would overflow in the window's arithmetic.
void TestPaperHeader::numbers_are_bounded() {
    // In order: width 1, height and top at the largest int, left at the smallest, script interval
    // at the largest, rolled height -5, script output 9 and expire action -1.
    const auto r = read_header_line(
        "1,2147483647,-2147483648,2147483647,0,0,1,46003.5,0,1,2,3,4,5,0,0,2147483647,\"\",-5,"
        "t,9,-1");
    QVERIFY(r);
    // A width of 1 is kept, while the extreme size and position fields are cut down to the maximum
    // extent and position, with the sign kept.
    QCOMPARE(r->width, 1);
    QCOMPARE(r->height, max_paper_extent);
    QCOMPARE(r->left, -max_paper_position);
    QCOMPARE(r->top, max_paper_position);
    QCOMPARE(r->script_interval, 2'147'483); // seconds still countable in 32-bit milliseconds
    // A negative rolled height reads as 0. The out-of-range script output and expire action fall
    // back to to_memo_text and fade_out.
    QCOMPARE(r->rolled_height, 0);
    QCOMPARE(r->script_output, int(PaperRecord::to_memo_text));
    QCOMPARE(r->expire_action, int(PaperRecord::fade_out));
}

QTEST_MAIN(TestPaperHeader)
#include "test_paper_header.moc"
