// Write then read gives the same text with the same format on every character.

#include "char_snapshot.h"
#include "document_recipe.h"
#include "rtf.h"

#include <QDir>
#include <QFile>
#include <QTest>

// Registers Runs with Qt's meta-type system so QTest::addColumn<Runs> and QFETCH in hand_made can
// carry whole documents as data rows.
Q_DECLARE_METATYPE(Runs)

namespace {

// Sets all four properties even when false, so a plain run still carries an explicit normal weight
// and explicit false flags that the round trip must keep.
QTextCharFormat format_of(bool bold, bool italic, bool underline, bool strike) {
    QTextCharFormat format;
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(italic);
    format.setFontUnderline(underline);
    format.setFontStrikeOut(strike);
    return format;
}

// Every checked property at once: 15.5 points fits the writer's half-point sizes exactly (15.5 × 2
// = 31), and the link address holds braces, which RTF uses for groups, so it must be escaped and
// read back intact.
QTextCharFormat everything() {
    QTextCharFormat format = format_of(true, true, true, true);
    format.setFontFamilies({QStringLiteral("Noto Serif CJK JP")});
    format.setFontPointSize(15.5);
    format.setForeground(QColor(1, 2, 3));
    format.setBackground(QColor(250, 251, 252));
    format.setAnchor(true);
    format.setAnchorHref(QStringLiteral("https://example.com/?a=1&b={2}"));
    return format;
}

// The first character whose text or format differs, described; empty when
// both documents agree.
QString first_difference(const QTextDocument& expected, const QTextDocument& actual) {
    // Both snapshots are described against the expected document's defaults, so the two lists are
    // compared from one baseline rather than each document's own.
    const QList<CharSnapshot> want = snapshot_of(expected, defaults_of(expected));
    const QList<CharSnapshot> got = snapshot_of(actual, defaults_of(expected));
    // Characters are compared up to the shorter length first, so a changed character is reported
    // by position before any difference in length.
    for (qsizetype i = 0; i < std::min(want.size(), got.size()); ++i) {
        if (!(want[i] == got[i])) {
            return QStringLiteral("character %1: wanted '%2' %3, got '%4' %5")
                .arg(i)
                .arg(want[i].character)
                .arg(want[i].describe(), QString(got[i].character), got[i].describe());
        }
    }
    if (want.size() != got.size())
        return QStringLiteral("%1 characters wanted, %2 read").arg(want.size()).arg(got.size());
    return {};
}

QByteArray fixture(const char* name) {
    // The folder comes from a compile-time string literal joined with "/"; a file that is missing
    // or will not open gives empty bytes, which text_colours treats as a possible skip.
    QFile file(QStringLiteral(QUILLOMATIC_RTF_FIXTURES "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The text colour of the first such character; "#rrggbb", empty for the
// automatic colour.
QString foreground_of(const QTextDocument& document, QChar character) {
    for (const CharSnapshot& snapshot : snapshot_of(document)) {
        if (snapshot.character == character)
            return snapshot.foreground;
    }
    // A text that neither a "#rrggbb" value nor an empty expectation can equal, so a character
    // absent from the document fails the comparison instead of passing as automatic.
    return QStringLiteral("(no such character)");
}

// Builds, writes, reads into a fresh document and compares; a read status other than ok comes back
// as text, so callers only check for an empty string.
QString round_trip_difference(const Runs& runs) {
    QTextDocument original;
    build_document(original, runs);
    const QByteArray bytes = rtf::write(original);
    QTextDocument read_back;
    if (rtf::read(bytes, read_back) != rtf::ReadStatus::ok)
        return QStringLiteral("the written file does not read as complete RTF");
    return first_difference(original, read_back);
}

} // namespace

class TestRtfRoundTrip : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hand_made_data();
    void hand_made();
    void random_documents();
    void text_colours_data();
    void text_colours();
};

void TestRtfRoundTrip::hand_made_data() {
    QTest::addColumn<Runs>("runs");

    QTest::newRow("empty") << Runs{};
    QTest::newRow("CJK") << Runs{{QStringLiteral("日本語のメモ、한국어、中文"), {}}};
    QTest::newRow("emoji") << Runs{{QStringLiteral("a😀b👍🏽"), {}}};
    QTest::newRow("empty paragraphs") << Runs{{"\n\na\n\n", {}}};
    // Backslashes and braces as plain text, including spellings of control words, which the writer
    // must escape rather than let the reader take as commands.
    QTest::newRow("braces and backslashes") << Runs{{"C:\\x\\{y}\\par {\\b}", {}}};
    QTest::newRow("tabs and line breaks")
        << Runs{{QStringLiteral("\ta\t\tb") + QChar(QChar::LineSeparator) + u'c', {}}};
    QTest::newRow("formats in turn") << Runs{{"b", format_of(true, false, false, false)},
                                             {"i", format_of(false, true, false, false)},
                                             {"u", format_of(false, false, true, false)},
                                             {"s", format_of(false, false, false, true)},
                                             {"all", everything()},
                                             {"none", {}}};
    // A link whose run spans a paragraph break, so the anchor and its address must survive on both
    // sides of it.
    QTest::newRow("link across paragraphs") << Runs{{"one\ntwo", everything()}};
    // Fixed seed, so the 400 generated paragraphs are the same on every run.
    std::mt19937 random(20250102);
    QTest::newRow("many paragraphs in one document") << many_paragraphs(random, 400);
}

void TestRtfRoundTrip::hand_made() {
    QFETCH(Runs, runs);
    QCOMPARE(round_trip_difference(runs), QString());
}

void TestRtfRoundTrip::random_documents() {
    // Fixed seed: a failing document number points at the same generated runs each time the test
    // runs.
    std::mt19937 random(20240611);
    for (int document = 0; document < 300; ++document) {
        const Runs runs = random_runs(random);
        const QString difference = round_trip_difference(runs);
        if (!difference.isEmpty())
            QFAIL(qPrintable(QStringLiteral("document %1: %2").arg(document).arg(difference)));
    }
}

// Files as other programs and we write them: each character's colour is read,
// and written and read again unchanged.
void TestRtfRoundTrip::text_colours_data() {
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QChar>("character");
    QTest::addColumn<QString>("colour");

    // The colour table's first entry is empty, meaning automatic: \cf1 is 0,128,0 giving "#008000"
    // for b, \cf2 is 1,2,3 giving "#010203" for c, and \cf0 returns d to automatic, an empty
    // string.
    const QByteArray ours =
        R"({\rtf1{\colortbl ;\red0\green128\blue0;\red1\green2\blue3;}a\cf1 b\cf2 c\cf0 d})";
    QTest::newRow("colour of a run (WordPad)")
        << fixture("wordpad_ja_cp932_nec_chars.rtf") << QChar(u'B') << "#ff0000";
    QTest::newRow("colour of a link (RichEdit)")
        << fixture("richedit_negative_u_pua_hyperlink.rtf") << QChar(u'h') << "#0000ff";
    QTest::newRow("no colour outside the link (RichEdit)")
        << fixture("richedit_negative_u_pua_hyperlink.rtf") << QChar(u'F') << "";
    QTest::newRow("before any colour") << ours << QChar(u'a') << "";
    QTest::newRow("first colour") << ours << QChar(u'b') << "#008000";
    QTest::newRow("second colour") << ours << QChar(u'c') << "#010203";
    QTest::newRow("automatic again") << ours << QChar(u'd') << "";
}

void TestRtfRoundTrip::text_colours() {
    QFETCH(QByteArray, rtf);
    QFETCH(QChar, character);
    QFETCH(QString, colour);
    // Files of other programs come from the shared folder, which a clone
    // elsewhere does not have.
    if (rtf.isEmpty() && !QDir(QStringLiteral(QUILLOMATIC_RTF_FIXTURES)).exists())
        QSKIP("RTF fixtures not found at " QUILLOMATIC_RTF_FIXTURES);

    QTextDocument read;
    // Files of other programs need only be recognised as RTF, not read as complete; the rewritten
    // bytes below must then read back as ok.
    QVERIFY(rtf::read(rtf, read) != rtf::ReadStatus::not_rtf);
    QCOMPARE(foreground_of(read, character), colour);
    QTextDocument read_back;
    QCOMPARE(rtf::read(rtf::write(read), read_back), rtf::ReadStatus::ok);
    QCOMPARE(foreground_of(read_back, character), colour);
    // Beyond the one colour, every character's text and format must survive a second write and
    // read.
    QCOMPARE(first_difference(read, read_back), QString());
}

QTEST_MAIN(TestRtfRoundTrip)
#include "test_rtf_round_trip.moc"
