/*
 * Tests the rules behind the trash list and its dump, without the dialog. It checks which paper
 * files scan_trash lists and with what line, and the order they come in. It checks that
 * read_headline, which reads only part of a file, gives the same header and first line as the full
 * reader on hard inputs. It also checks how trash_dump_piece lays out one paper and how
 * write_trash_dump writes and reports. Papers come either from handwritten RTF around a header
 * made by build_header_line, or from write_paper as the program writes them.
 */
#include "comma_text.h"
#include "date_time.h"
#include "document_recipe.h"
#include "rtf.h"
#include "trash_dump.h"
#include "trash_files.h"
#include "trash_scan.h"

#include <QTemporaryDir>
#include <QTest>

class TestTrashRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void line_text_data();
    void line_text();
    void scan_order();
    void headline_matches_full_reader_data();
    void headline_matches_full_reader();
    void dump_piece_data();
    void dump_piece();
    void dump_writes_utf8();
};

namespace {

// The seconds and milliseconds make sure the listed stamp shows minutes only: 10:30:15.250 reads
// "10:30".
const QDateTime created(QDate(2025, 12, 12), QTime(10, 30, 15, 250));

QByteArray header_rtf(const QString& header, const QByteArray& body) {
    // A minimal RTF file with the header as its first paragraph; the header's UTF-8 bytes go in
    // unescaped.
    return "{\\rtf1\\ansi " + header.toUtf8() + "\\par " + body + "}";
}

// A 22-field header of a paper created at `created`.
QString header(bool visible, const QString& title = {}) {
    PaperRecord record;
    record.created = to_day_count(created);
    record.visible = visible;
    record.title = title;
    return build_header_line(record);
}

QString first_fields(int count, bool visible) {
    // Cutting the parsed fields and joining them with plain commas gives an older, shorter header;
    // with no title there are no fields that need quoting.
    return read_comma_text(header(visible)).mid(0, count).join(u',');
}

// The headline as the full reader of paper files gives it.
PaperHeadline full_headline(const QByteArray& bytes) {
    QTextDocument document;
    // The whole file is read; take_header_line takes the header paragraph, and the rest's text up
    // to its first newline is the first line, empty when there is none.
    read_paper_document(bytes, document);
    const QString header = rtf::take_header_line(document);
    return {header, rtf::plain_text(document).section(u'\n', 0, 0)};
}

} // namespace

void TestTrashRules::line_text_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("line"); // empty: not listed
    // The line is the creation time as yyyy.MM.dd hh:mm, then two spaces, a colon and two spaces,
    // then the first text line.
    const QString stamp = QStringLiteral("2025.12.12 10:30  :  ");
    QTest::newRow("trashed") << header_rtf(header(false), "first\\par second") << stamp + "first";
    QTest::newRow("visible") << header_rtf(header(true), "first") << QString();
    // \line is a line break inside a paragraph, yet the listed line still ends at it.
    QTest::newRow("line break ends the line")
        << header_rtf(header(false), "one\\line two\\par three") << stamp + "one";
    QTest::newRow("no text") << header_rtf(header(false), "") << stamp;
    QTest::newRow("escaped characters")
        << header_rtf(header(false), "caf\\'e9 \\u26481?") << stamp + QStringLiteral("café 東");
    // A 14-field header is still accepted, while an 11-field one below is not.
    QTest::newRow("older 14 fields") << header_rtf(first_fields(14, false), "old") << stamp + "old";
    QTest::newRow("11 fields") << header_rtf(first_fields(11, false), "short") << QString();
    QTest::newRow("empty header") << QByteArray("{\\rtf1 \\par text}") << QString();
    // A paper may be plain text: the header line, then the text lines, with no RTF around them.
    QTest::newRow("plain text paper")
        << (header(false) + "\nplain\nmore").toUtf8() << stamp + "plain";
    QTest::newRow("not a paper") << QByteArray("just some notes\nof another program") << QString();
    QTest::newRow("empty file") << QByteArray() << QString();
}

void TestTrashRules::line_text() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, line);
    QTemporaryDir dir;
    const QString path = dir.filePath(paper_id(created));
    QVERIFY(write_bytes(path, bytes));
    // Exactly one entry, holding the file's path and its line, or none when the line is empty.
    const QList<TrashEntry> expected =
        line.isEmpty() ? QList<TrashEntry>() : QList<TrashEntry>{{path, line}};
    QCOMPARE(scan_trash(dir.path()), expected);
}

void TestTrashRules::scan_order() {
    QTemporaryDir dir;
    const QDateTime today = QDateTime::currentDateTime();
    auto paper = [&](int minute, bool visible, int days_ago) {
        return write_paper(dir.path(), QDateTime(QDate(2025, 1, 1), QTime(9, minute)), visible,
                           QStringLiteral("paper %1").arg(minute), today.addDays(-days_ago));
    };
    const QString yesterday = paper(1, false, 1);
    const QString two_days_ago = paper(2, false, 2);
    paper(3, true, 3);
    const QString just_now = paper(4, false, 0);
    // The list runs from the oldest modification to the newest, whatever the creation minutes, and
    // the visible paper is left out.
    const QList<TrashEntry> expected = {
        {two_days_ago, QStringLiteral("2025.01.01 09:02  :  paper 2")},
        {yesterday, QStringLiteral("2025.01.01 09:01  :  paper 1")},
        {just_now, QStringLiteral("2025.01.01 09:04  :  paper 4")},
    };
    QCOMPARE(scan_trash(dir.path()), expected);
}

void TestTrashRules::headline_matches_full_reader_data() {
    QTest::addColumn<QByteArray>("bytes");
    auto written = [](const QString& text) {
        QTextDocument body;
        QTextCursor(&body).insertText(text);
        PaperRecord record;
        record.visible = false;
        return paper_file_bytes(record, body, {});
    };
    QTest::newRow("header only") << written({});
    // The first paragraph is far longer than a partial read, so the headline reader must read on
    // to find the line's end.
    QTest::newRow("long first paragraph") << written(QString(20'000, u'x') + "\nsecond");
    QTest::newRow("first paragraph is the last") << written(QString(9'000, u'y'));
    // The first reading ends at every byte of the escapes around the end of
    // the first line: each step adds one ASCII byte or one eight-byte escape.
    for (int length = 20; length < 150; ++length)
        QTest::addRow("japanese %d", length)
            << written(QString(length % 8, u'a') + QString(length, QChar(0x65e5)) + "\n" +
                       QString(2'000, QChar(0x672c)));
    // Four hundred font entries put the header far from the start of the file.
    const QByteArray fonts =
        QByteArray("{\\fonttbl") + QByteArray("{\\f1\\fnil Some Font Name;}").repeated(400) + "}";
    QTest::newRow("large font table")
        << "{\\rtf1\\ansi" + fonts + header(false).toUtf8() + "\\par\\f1 text\\par more}";
    // The first line holds a hyperlink field, so its shown text must come from the field result as
    // the full reader takes it.
    QTest::newRow("link in the first line")
        << header_rtf(header(false), "see {\\field{\\*\\fldinst HYPERLINK \"http://x.example\"}"
                                     "{\\fldrslt here}} now\\par next");
    // chopped(1) drops the closing brace, and the file then ends inside an unclosed group.
    QTest::newRow("truncated") << header_rtf(header(false), "cut").chopped(1) + "{\\b open";
    // A declared code page with hex escapes: both readers must decode the bytes alike.
    QTest::newRow("code page") << QByteArray("{\\rtf1\\ansi\\ansicpg932 ") +
                                      header(false).toUtf8() + "\\par \\'82\\'a0\\'82\\'a2\\par}";
    // The fixed seed makes the forty random papers the same on every run.
    std::mt19937 random(20251212);
    for (int i = 0; i < 40; ++i) {
        QTextDocument body;
        build_document(body, random_runs(random));
        PaperRecord record;
        QTest::addRow("random %d", i) << paper_file_bytes(record, body, {});
    }
}

void TestTrashRules::headline_matches_full_reader() {
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("paper"));
    QVERIFY(write_bytes(path, bytes));
    const auto headline = read_headline(path);
    QVERIFY(headline);
    // The headline must equal the full reader's header and first line in every row.
    QCOMPARE(*headline, full_headline(bytes));
}

void TestTrashRules::dump_piece_data() {
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("title_lines");
    // With 19 fields there is no title line at all; from 22 fields on there is always one, even
    // when it is empty.
    QTest::newRow("19 fields: no title line") << first_fields(19, false) << QString();
    QTest::newRow("22 fields, no title")
        << header(false) << QStringLiteral("TITLE         : \r\n\r\n");
    QTest::newRow("22 fields, a title")
        << header(false, QStringLiteral("Shop, \"weekly\""))
        << QStringLiteral("TITLE         : Shop, \"weekly\"\r\n\r\n");
}

void TestTrashRules::dump_piece() {
    QFETCH(QString, header);
    QFETCH(QString, title_lines);
    // The C locale keeps the date texts independent of the machine.
    const QLocale locale = QLocale::c();
    const QDateTime modified(QDate(2026, 3, 4), QTime(5, 6, 7));
    const auto paper = trashed_paper(header);
    QVERIFY(paper);
    // Each newline in the text becomes CRLF: "line one\n\nline three" gives "line one\r\n\r\nline
    // three\r\n". Two blank lines, 58 dashes and three line ends follow it.
    const QString expected = "LAST MODIFIED : " + date_time_text(modified, locale) + "\r\n" +
                             "CREARE DATE   : " + date_time_text(created, locale) + "\r\n" +
                             title_lines + "line one\r\n\r\nline three\r\n" + "\r\n\r\n" +
                             QString(58, u'-') + "\r\n\r\n\r\n";
    QCOMPARE(trash_dump_piece(modified, *paper, QStringLiteral("line one\n\nline three"), locale),
             expected);
}

void TestTrashRules::dump_writes_utf8() {
    QTemporaryDir dir;
    const QDateTime modified = QDateTime::currentDateTime().addSecs(-60);
    write_paper(dir.path(), created, false, QStringLiteral("Grüße\nzwei"), modified);
    // The visible paper is created one second later, and it must not appear in the dump.
    write_paper(dir.path(), created.addSecs(1), true, QStringLiteral("visible"), modified);
    const QString dump = trash_dump_text(dir.path());
    // The newline becomes CRLF and the umlauts survive, which the byte comparison below confirms
    // as UTF-8.
    QVERIFY(dump.contains(QStringLiteral("\r\nGrüße\r\nzwei\r\n")));
    QVERIFY(!dump.contains(QStringLiteral("visible")));
    const QString out = dir.filePath(QStringLiteral("dump.txt"));
    // An empty result means the dump was written.
    QCOMPARE(write_trash_dump(out, dump), QString());
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), dump.toUtf8());
    // When the folder does not exist, the write fails and the returned message names the path.
    QVERIFY(write_trash_dump(dir.filePath(QStringLiteral("missing/dump.txt")), dump).contains("missing/dump.txt"));
}

QTEST_MAIN(TestTrashRules)
#include "test_trash_rules.moc"
