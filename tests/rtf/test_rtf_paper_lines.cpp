// Paper files: the header line as the first paragraph, taken off again after
// a write and a read, with the paper's text and formats untouched.

#include "char_snapshot.h"
#include "document_recipe.h"
#include "rtf.h"

#include <QTest>
#include <QTextBlock>

namespace {

// Family and size differ from the default font that build_document sets, so the header's format
// can be told apart from the paper's.
QTextCharFormat header_format() {
    QTextCharFormat format;
    format.setFontFamilies({QStringLiteral("MS UI Gothic")});
    format.setFontPointSize(9);
    return format;
}

// Three paragraphs: a bold one, a red one whose text holds RTF braces, and a plain last one with
// no trailing newline.
Runs paper_text() {
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat red;
    red.setForeground(QColor(255, 0, 0));
    return {{"first line\n", bold}, {"second {line}\n", red}, {"third", {}}};
}

} // namespace

class TestRtfPaperLines : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void header_survives_a_paper_file_data();
    void header_survives_a_paper_file();
    void header_is_written_first_in_its_format();
    void take_from_a_single_paragraph_leaves_an_empty_document();
    void take_leaves_an_empty_second_paragraph();
};

// Every row shares one block of numbers and varies only the trailing fields. Those fields carry
// commas, doubled quotes, braces, backslashes, non-ASCII text, a tab and a non-breaking space, and
// each must come back unchanged.
void TestRtfPaperLines::header_survives_a_paper_file_data() {
    QTest::addColumn<QString>("header");

    const QString numbers =
        QStringLiteral("160,80,100,100,0,0,1,45291.50000000,0.00000000,11270143,4965119,"
                       "3684664,2185089,10198429,0,0,0");
    QTest::newRow("no title, no script") << numbers + QStringLiteral(",\"\",0,\"\",0,0");
    QTest::newRow("title with commas and quotes")
        << numbers + QStringLiteral(R"(,"",0,"Shopping, ""today"" {really}",0,1)");
    QTest::newRow("script path with backslashes")
        << numbers + QStringLiteral(R"(,"C:\Program Files\memo\x.dms",60,"",2,0)");
    QTest::newRow("non-ASCII title") << numbers + QStringLiteral(",\"\",0,日本語のメモ😀,0,0");
    QTest::newRow("tab and non-breaking space in a title")
        << numbers + QStringLiteral(",\"\",0,\"a\tb\u00A0c\",0,0");
}

void TestRtfPaperLines::header_survives_a_paper_file() {
    QFETCH(QString, header);
    QTextDocument paper;
    build_document(paper, paper_text());

    const QByteArray file = rtf::write_with_header_line(paper, header, header_format());

    QTextDocument scratch;
    QCOMPARE(rtf::read(file, scratch), rtf::ReadStatus::ok);
    // take_header_line removes the first paragraph and returns its text; only after that does the
    // rest compare equal to the paper.
    QCOMPARE(rtf::take_header_line(scratch), header);
    // Both sides use the paper's defaults, so family and size left unset in either document fall
    // back to the same font.
    QCOMPARE(snapshot_of(scratch, defaults_of(paper)), snapshot_of(paper, defaults_of(paper)));
    // Ctrl+Z in a loaded paper must not bring the header back.
    QVERIFY(!scratch.isUndoAvailable());
}

void TestRtfPaperLines::header_is_written_first_in_its_format() {
    QTextDocument paper;
    build_document(paper, paper_text());
    const QString text_before = paper.toPlainText();
    const QByteArray file =
        rtf::write_with_header_line(paper, QStringLiteral("h,1"), header_format());
    // Writing with a header must leave the source document as it was.
    QCOMPARE(paper.toPlainText(), text_before);

    QTextDocument document;
    QCOMPARE(rtf::read(file, document), rtf::ReadStatus::ok);

    // One header paragraph plus the paper's three.
    QCOMPARE(document.blockCount(), 4);
    QCOMPARE(document.begin().text(), QStringLiteral("h,1"));
    // The header keeps its own format instead of taking the format of the text after it.
    QCOMPARE(describe_first(document, u'h'), QStringLiteral("family=MS UI Gothic pt=9"));
    QCOMPARE(document.begin().next().text(), QStringLiteral("first line"));
    // The first 'f' is in "first line". It is bold, and its family and size come from the default
    // font, which the writer spells out.
    QCOMPARE(describe_first(document, u'f'), QStringLiteral("b family=Arial pt=10"));
}

void TestRtfPaperLines::take_from_a_single_paragraph_leaves_an_empty_document() {
    QTextDocument document;
    build_document(document, {{"only line", {}}});
    // Taking the only paragraph removes its text and leaves the document empty.
    QCOMPARE(rtf::take_header_line(document), QStringLiteral("only line"));
    QVERIFY(document.isEmpty());
}

void TestRtfPaperLines::take_leaves_an_empty_second_paragraph() {
    QTextDocument document;
    // The run's newline makes a second, empty paragraph. Taking the header removes the first
    // paragraph, leaving a single empty block rather than two.
    build_document(document, {{"header\n", {}}});
    QCOMPARE(rtf::take_header_line(document), QStringLiteral("header"));
    QCOMPARE(document.blockCount(), 1);
    QVERIFY(document.isEmpty());
}

QTEST_MAIN(TestRtfPaperLines)
#include "test_rtf_paper_lines.moc"
