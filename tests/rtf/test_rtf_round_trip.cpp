// Write then read gives the same text with the same format on every character.

#include "char_snapshot.h"
#include "document_recipe.h"
#include "rtf.h"

#include <QTest>

Q_DECLARE_METATYPE(Runs)

namespace {

QTextCharFormat format_of(bool bold, bool italic, bool underline, bool strike) {
    QTextCharFormat format;
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(italic);
    format.setFontUnderline(underline);
    format.setFontStrikeOut(strike);
    return format;
}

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
    const QList<CharSnapshot> want = snapshot_of(expected, defaults_of(expected));
    const QList<CharSnapshot> got = snapshot_of(actual, defaults_of(expected));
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
};

void TestRtfRoundTrip::hand_made_data() {
    QTest::addColumn<Runs>("runs");

    QTest::newRow("empty") << Runs{};
    QTest::newRow("CJK") << Runs{{QStringLiteral("日本語のメモ、한국어、中文"), {}}};
    QTest::newRow("emoji") << Runs{{QStringLiteral("a😀b👍🏽"), {}}};
    QTest::newRow("empty paragraphs") << Runs{{"\n\na\n\n", {}}};
    QTest::newRow("braces and backslashes") << Runs{{"C:\\x\\{y}\\par {\\b}", {}}};
    QTest::newRow("tabs and line breaks")
        << Runs{{QStringLiteral("\ta\t\tb") + QChar(QChar::LineSeparator) + u'c', {}}};
    QTest::newRow("formats in turn") << Runs{{"b", format_of(true, false, false, false)},
                                             {"i", format_of(false, true, false, false)},
                                             {"u", format_of(false, false, true, false)},
                                             {"s", format_of(false, false, false, true)},
                                             {"all", everything()},
                                             {"none", {}}};
    QTest::newRow("link across paragraphs") << Runs{{"one\ntwo", everything()}};
    std::mt19937 random(20250102);
    QTest::newRow("many paragraphs in one document") << many_paragraphs(random, 400);
}

void TestRtfRoundTrip::hand_made() {
    QFETCH(Runs, runs);
    QCOMPARE(round_trip_difference(runs), QString());
}

void TestRtfRoundTrip::random_documents() {
    std::mt19937 random(20240611);
    for (int document = 0; document < 300; ++document) {
        const Runs runs = random_runs(random);
        const QString difference = round_trip_difference(runs);
        if (!difference.isEmpty())
            QFAIL(qPrintable(QStringLiteral("document %1: %2").arg(document).arg(difference)));
    }
}

QTEST_MAIN(TestRtfRoundTrip)
#include "test_rtf_round_trip.moc"
