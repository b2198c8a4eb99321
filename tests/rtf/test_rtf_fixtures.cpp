// The reader over RTF files written by other programs, each with its
// expected plain text.

#include "rtf.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

const QString fixture_folder = QStringLiteral(QUILLOMATIC_RTF_FIXTURES);

QByteArray file_bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The cases that SOURCES.md tags "table"; the expected texts put each table
// cell on a line of its own, where the reader separates cells by tabs.
QStringList table_cases() {
    const QString sources =
        QString::fromUtf8(file_bytes(fixture_folder + QStringLiteral("/SOURCES.md")));
    QStringList cases;
    static const QRegularExpression row(QStringLiteral(R"(^\| `(\w+)` \|.*$)"),
                                        QRegularExpression::MultilineOption);
    for (const auto& match : row.globalMatch(sources)) {
        const QStringList cells = match.captured(0).split(u'|');
        // | case | written by | source | exercises | tags | notes |
        if (cells.size() > 5 && cells[5].split(u' ', Qt::SkipEmptyParts).contains(u"table"))
            cases.append(match.captured(1));
    }
    return cases;
}

// Tabs as line breaks, empty lines dropped.
QString cells_as_lines(const QString& text) {
    QString lines = text;
    lines.replace(u'\t', u'\n');
    return lines.split(u'\n', Qt::SkipEmptyParts).join(u'\n');
}

} // namespace

class TestRtfFixtures : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fixture_data();
    void fixture();
};

void TestRtfFixtures::fixture_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("is_table");

    const QDir folder(fixture_folder);
    if (!folder.exists())
        QSKIP(qPrintable(QStringLiteral("RTF fixtures not found at ") + fixture_folder +
                         QStringLiteral(" (the shared folder belongs beside the source tree)")));
    const QStringList tables = table_cases();
    QVERIFY2(!tables.isEmpty(), "SOURCES.md names no table cases");
    const QStringList files = folder.entryList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name);
    QVERIFY(!files.isEmpty());
    for (const QString& file : files) {
        const QString name = file.chopped(4);
        QTest::newRow(qPrintable(name)) << name << tables.contains(name);
    }
}

void TestRtfFixtures::fixture() {
    QFETCH(QString, name);
    QFETCH(bool, is_table);
    const QByteArray rtf = file_bytes(fixture_folder + u'/' + name + QStringLiteral(".rtf"));
    const QString expected =
        QString::fromUtf8(file_bytes(fixture_folder + u'/' + name + QStringLiteral(".txt")));

    QTextDocument document;
    QVERIFY(rtf::read(rtf, document) != rtf::ReadStatus::not_rtf);
    const QString text = rtf::plain_text(document);
    if (is_table)
        QCOMPARE(cells_as_lines(text), cells_as_lines(expected));
    else
        QCOMPARE(text, expected);

    // What we write of a real file reads back to the same text.
    QTextDocument written_and_read;
    QCOMPARE(rtf::read(rtf::write(document), written_and_read), rtf::ReadStatus::ok);
    QCOMPARE(rtf::plain_text(written_and_read), text);
}

QTEST_MAIN(TestRtfFixtures)
#include "test_rtf_fixtures.moc"
