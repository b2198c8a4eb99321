/*
 * Tests the text-wrap helpers through data-driven Qt Test rows: longest_unbroken_run measures the
 * longest stretch of a string that has no line-break opportunity, paper_wrap_mode compares that
 * length for a whole document against max_unbroken_run, and paper_wrap_mode_after_change picks the
 * mode again from the current mode and one contentsChange report. Each _data slot adds columns
 * that its paired slot reads with QFETCH, so the names and types in each pair must match.
 */
#include "text_wrap.h"

#include <QAbstractTextDocumentLayout>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

// Lets Qt Test columns and QFETCH carry QTextOption::WrapMode values; without it the rows below
// could not hold a mode.
Q_DECLARE_METATYPE(QTextOption::WrapMode)

class TestTextWrap : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void longest_unbroken_run_data();
    void longest_unbroken_run();
    void mode_for_a_document_data();
    void mode_for_a_document();
    void mode_after_a_change_data();
    void mode_after_a_change();
};

namespace {

// Short names for the two modes the rows expect: wrap at words, or break anywhere once a run is
// too long.
constexpr auto words = QTextOption::WrapAtWordBoundaryOrAnywhere;
constexpr auto anywhere = QTextOption::WrapAnywhere;

// A string of `length` letters with no break opportunity in it, e.g. run(3) is "xxx".
QString run(qsizetype length) {
    return QString(length, QLatin1Char('x'));
}

} // namespace

void TestTextWrap::longest_unbroken_run_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("longest");
    QTest::newRow("empty") << QString() << qsizetype(0);
    // A line may break after the space: "two " and "words".
    QTest::newRow("two words") << QString("two words") << qsizetype(5);
    QTest::newRow("no space between") << run(3000) << qsizetype(3000);
    // Following the "two words" row, a run carries its trailing space: the 1500 x's plus the space
    // after them give 1501.
    QTest::newRow("a long stretch among words")
        << QString("a few words, then " + run(1500) + " and more") << qsizetype(1501);
    // Per the row name, a break may fall between any two of these characters, so 3000 of them
    // still give runs of 1.
    QTest::newRow("ideographs break between each other")
        << QString(3000, QChar(0x6F22)) << qsizetype(1);
    // The no-break space allows no break, so "aaa", the space and "bbb" form one run of 3 + 1 + 3
    // = 7.
    QTest::newRow("a no-break space joins") << QString("aaa\u00A0bbb") << qsizetype(7);
}

void TestTextWrap::longest_unbroken_run() {
    QFETCH(QString, text);
    QFETCH(qsizetype, longest);
    QCOMPARE(::longest_unbroken_run(text), longest);
}

void TestTextWrap::mode_for_a_document_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QTextOption::WrapMode>("mode");
    QTest::newRow("empty") << QString() << words;
    // 500 copies of two short lines: a long document, but with no long run.
    QTest::newRow("ordinary text") << QString("a note\nwith words ").repeated(500) << words;
    // Boundary pair: a run of exactly max_unbroken_run still wraps at words, one more breaks
    // anywhere; the run sits in the second paragraph, so the check must look past the first block.
    QTest::newRow("the longest stretch that wraps at words")
        << QString("words\n" + run(max_unbroken_run)) << words;
    QTest::newRow("one character longer, in the last paragraph")
        << QString("words\n" + run(max_unbroken_run + 1)) << anywhere;
    // 1 << 20 is 1,048,576 characters in a single paragraph.
    QTest::newRow("a megabyte without a break") << run(1 << 20) << anywhere;
}

void TestTextWrap::mode_for_a_document() {
    QFETCH(QString, text);
    QFETCH(QTextOption::WrapMode, mode);
    QTextDocument document;
    document.setPlainText(text);
    QCOMPARE(paper_wrap_mode(document), mode);
}

// A document holding `before`, in mode `current`, has `removed` characters at
// `position` replaced by `inserted`.
void TestTextWrap::mode_after_a_change_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QTextOption::WrapMode>("current");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("removed");
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<QTextOption::WrapMode>("mode");
    const QString long_run = run(2000);
    const QString half_run = run(600);
    QTest::newRow("typing words") << QString("hello") << words << 5 << 0 << QString(" world")
                                  << words;
    // Position 6 is the start of "world", so the 2000 x's join with "world" into one run.
    QTest::newRow("pasting a long stretch")
        << QString("hello\nworld") << words << 6 << 0 << long_run << anywhere;
    // The space at index 600 splits two runs of 600; deleting it joins them into a 1200-character
    // run, which this row expects to switch to breaking anywhere.
    QTest::newRow("removing the space between two halves")
        << QString(half_run + " " + half_run) << words << 600 << 1 << QString() << anywhere;
    // "short" starts at 2001, so 2006 is its end; the 2000-character run is left as it was, so the
    // mode stays.
    QTest::newRow("typing into a document that breaks anywhere")
        << QString(long_run + "\nshort") << anywhere << 2006 << 0 << QString("er") << anywhere;
    // Deletes "sh" from "short"; the long run in the first paragraph is untouched.
    QTest::newRow("deleting elsewhere keeps breaking anywhere")
        << QString(long_run + "\nshort") << anywhere << 2001 << 2 << QString() << anywhere;
    // "short\n" takes 6 characters, so this replaces the whole run with "words"; with no long run
    // left the mode must go back to words rather than keep `current`.
    QTest::newRow("deleting the long stretch wraps at words again")
        << QString("short\n" + long_run) << anywhere << 6 << 2000 << QString("words") << words;
}

void TestTextWrap::mode_after_a_change() {
    QFETCH(QString, before);
    QFETCH(QTextOption::WrapMode, current);
    QFETCH(int, position);
    QFETCH(int, removed);
    QFETCH(QString, inserted);
    QFETCH(QTextOption::WrapMode, mode);
    QTextDocument document;
    document.setPlainText(before);
    document.documentLayout(); // changes are reported only to a document with a layout
    // -1 marks "no report yet"; the QVERIFY below fails if contentsChange never fired.
    int changed_at = -1;
    int changed_removed = -1;
    int changed_added = -1;
    // Each report overwrites the captured values, so the last report of the edit is the one passed
    // on.
    connect(&document, &QTextDocument::contentsChange, this, [&](int at, int gone, int added) {
        changed_at = at;
        changed_removed = gone;
        changed_added = added;
    });
    QTextCursor cursor(&document);
    // Selecting `removed` characters and then inserting replaces them in one edit, as typing over
    // a selection would.
    cursor.setPosition(position);
    cursor.setPosition(position + removed, QTextCursor::KeepAnchor);
    cursor.insertText(inserted);
    QVERIFY(changed_at >= 0);
    QCOMPARE(
        paper_wrap_mode_after_change(document, current, changed_at, changed_removed, changed_added),
        mode);
}

QTEST_MAIN(TestTextWrap)
#include "test_text_wrap.moc"
