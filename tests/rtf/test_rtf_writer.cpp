// The RTF writer's bytes: header tables, escapes, format changes written once,
// hyperlinks as fields.

#include "rtf.h"

#include <QTest>
#include <QTextCursor>

namespace {

// One piece of text and the format it is inserted with; a list of them builds the document in
// order.
struct Run {
    QString text;
    QTextCharFormat format;
};
using Runs = QList<Run>;

QTextCharFormat bold() {
    QTextCharFormat format;
    format.setFontWeight(QFont::Bold);
    return format;
}

QTextCharFormat bold_italic() {
    QTextCharFormat format = bold();
    format.setFontItalic(true);
    return format;
}

QTextCharFormat link(const QString& address) {
    QTextCharFormat format;
    format.setAnchor(true);
    format.setAnchorHref(address);
    return format;
}

QTextCharFormat bold_link() {
    QTextCharFormat format = link(QStringLiteral("u"));
    format.setFontWeight(QFont::Bold);
    return format;
}

QTextCharFormat red() {
    QTextCharFormat format;
    format.setForeground(QColor(255, 0, 0));
    return format;
}

QTextCharFormat courier_on_blue() {
    QTextCharFormat format;
    format.setFontFamilies({QStringLiteral("Courier New")});
    format.setFontPointSize(12);
    format.setBackground(QColor(0, 0, 255));
    return format;
}

// Fixing the default font at Arial 10 points makes font 0 Arial and starts every body with \fs20,
// as sizes are written in half points.
QByteArray written(const Runs& runs) {
    QTextDocument document;
    document.setDefaultFont(QFont(QStringLiteral("Arial"), 10));
    QTextCursor cursor(&document);
    for (const Run& run : runs)
        cursor.insertText(run.text, run.format);
    return rtf::write(document);
}

// What follows the header: the paragraphs and the closing brace.
QByteArray body(const QByteArray& rtf) {
    // The body starts right after the first \pard, so each expected string begins with the default
    // font and size.
    const QByteArray start = "\\pard";
    return rtf.mid(rtf.indexOf(start) + start.size());
}

} // namespace

Q_DECLARE_METATYPE(Runs)

class TestRtfWriter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void body_data();
    void body();
    void header_lists_fonts_and_colours_once();
    void same_document_same_bytes();
};

void TestRtfWriter::body_data() {
    QTest::addColumn<Runs>("runs");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("plain") << Runs{{"Hello", {}}} << QByteArray("\\f0\\fs20 Hello\\par\r\n}\r\n");
    QTest::newRow("empty document") << Runs{} << QByteArray("\\f0\\fs20\\par\r\n}\r\n");
    QTest::newRow("escapes") << Runs{{"a\\b{c}", {}}}
                             << QByteArray(R"(\f0\fs20 a\\b\{c\}\par)"
                                           "\r\n}\r\n");
    QTest::newRow("non-ASCII") << Runs{{QString::fromUtf8("é日"), {}}}
                               << QByteArray("\\f0\\fs20\\u233?\\u26085?\\par\r\n}\r\n");
    QTest::newRow("above 32767 is negative")
        << Runs{{QString(QChar(0xF700)), {}}} << QByteArray("\\f0\\fs20\\u-2304?\\par\r\n}\r\n");
    // Each surrogate is written on its own: 0xD83D becomes 55357 − 65536 = −10179 and 0xDCA9
    // becomes 56489 − 65536 = −9047.
    QTest::newRow("outside the BMP as a surrogate pair")
        << Runs{{QString::fromUtf8("💩"), {}}}
        << QByteArray("\\f0\\fs20\\u-10179?\\u-9047?\\par\r\n}\r\n");
    QTest::newRow("tab and line break")
        << Runs{{QStringLiteral("a\tb") + QChar(QChar::LineSeparator) + u'c', {}}}
        << QByteArray("\\f0\\fs20 a\\tab b\\line c\\par\r\n}\r\n");
    QTest::newRow("paragraphs") << Runs{{"a\n\nb", {}}}
                                << QByteArray("\\f0\\fs20 a\\par\r\n\\par\r\nb\\par\r\n}\r\n");
    // Only changes from the previous run are written: b adds italic to the bold already on, and c
    // turns both off.
    QTest::newRow("each change once") << Runs{{"a", bold()}, {"b", bold_italic()}, {"c", {}}}
                                      << QByteArray("\\f0\\fs20\\b a\\i b\\b0\\i0 c\\par\r\n}\r\n");
    // The quote in the address is escaped with a backslash for the field instruction, and that
    // backslash is escaped again for RTF, giving \\" in the bytes.
    QTest::newRow("hyperlink")
        << Runs{{"see ", {}}, {"site", link(R"(http://x/"q")")}, {" end", {}}}
        << QByteArray(R"(\f0\fs20 see {\field{\*\fldinst{HYPERLINK "http://x/\\"q\\""}})"
                      R"({\fldrslt{site}}} end\par)"
                      "\r\n}\r\n");
    // Bold opens before the field group and is turned off only after the group closes, so the
    // plain x that follows is not bold.
    QTest::newRow("format inside a hyperlink ends with it")
        << Runs{{"site", bold_link()}, {"x", {}}}
        << QByteArray(R"(\f0\fs20\b{\field{\*\fldinst{HYPERLINK "u"}}{\fldrslt{site}}}\b0 x\par)"
                      "\r\n}\r\n");
}

void TestRtfWriter::body() {
    QFETCH(Runs, runs);
    QFETCH(QByteArray, expected);
    QCOMPARE(::body(written(runs)), expected);
}

// Red and Courier on blue are each used twice, yet every font and colour appears once in the
// tables, numbered by first use; background is written as \highlight with a colour index, and \cf0
// and \highlight0 switch back to none.
void TestRtfWriter::header_lists_fonts_and_colours_once() {
    const QByteArray rtf =
        written({{"a", red()}, {"b", courier_on_blue()}, {"c", red()}, {"d", courier_on_blue()}});
    QCOMPARE(rtf, QByteArray(R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fnil\fcharset0 Arial;})"
                             R"({\f1\fnil\fcharset0 Courier New;}})"
                             "\r\n"
                             R"({\colortbl ;\red255\green0\blue0;\red0\green0\blue255;})"
                             "\r\n"
                             R"(\viewkind4\uc1\pard\f0\fs20\cf1 a\f1\fs24\cf0\highlight2 b)"
                             R"(\f0\fs20\cf1\highlight0 c\f1\fs24\cf0\highlight2 d\par)"
                             "\r\n}\r\n"));
}

// Writing is deterministic, and reading then writing again gives the same bytes; the default font
// is set on the read document because written() set it on the original before writing.
void TestRtfWriter::same_document_same_bytes() {
    const Runs runs{{"a", red()}, {"b\n", courier_on_blue()}, {"c", link("http://x")}};
    const QByteArray first = written(runs);
    QCOMPARE(written(runs), first);

    QTextDocument read_back;
    QCOMPARE(rtf::read(first, read_back), rtf::ReadStatus::ok);
    read_back.setDefaultFont(QFont(QStringLiteral("Arial"), 10));
    QCOMPARE(rtf::write(read_back), first);
}

QTEST_MAIN(TestRtfWriter)
#include "test_rtf_writer.moc"
