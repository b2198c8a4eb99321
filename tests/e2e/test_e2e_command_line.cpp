#include "paper_file.h"
#include "program_runner.h"

#include <QDir>
#include <QImage>
#include <QTest>

// Command lines forwarded by a later start, seen in the paper file the
// running instance saves at its end.
class TestE2eCommandLine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void forwarded_switches_shape_the_new_paper_data();
    void forwarded_switches_shape_the_new_paper();
    void forwarded_picture_switches_make_a_picture_paper_data();
    void forwarded_picture_switches_make_a_picture_paper();
    void forwarded_script_runs_once();
    void own_start_takes_the_same_switches();
    void help_shows_every_switch_with_an_example();
};

void TestE2eCommandLine::forwarded_switches_shape_the_new_paper_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected"); // fields of the saved header, as "name=value"
    QTest::newRow("position, size raised to the minimum")
        << QStringList{"/n", "x", "/r", "10", "20", "30", "40"}
        << "left=10 top=20 width=120 height=90";
    QTest::newRow("locked") << QStringList{"/n", "x", "/o", "l"} << "locked=1 on_top=0";
    QTest::newRow("topmost") << QStringList{"/n", "x", "/o", "t"} << "locked=0 on_top=1";
    QTest::newRow("scroll bars") << QStringList{"/n", "x", "/o", "s"} << "scroll=1 locked=0";
    QTest::newRow("script with its interval") << QStringList{"/n", "x", "/s", "%folder%/a.js", "30"}
                                              << "script=%folder%/a.js interval=30";
    QTest::newRow("missing script")
        << QStringList{"/n", "x", "/s", "%folder%/b.js", "30"} << "script= interval=0";
    QTest::newRow("green") << QStringList{"/n", "x", "/c", "green"}
                           << "paper=221,252,208 bar=170,224,149";
    QTest::newRow("hue") << QStringList{"/n", "x", "/c", "200"}
                         << "paper=217,242,255 bar=123,206,247";
}

namespace {

QString rgb_text(quint32 color) {
    return QString("%1,%2,%3").arg(color & 0xFF).arg((color >> 8) & 0xFF).arg(color >> 16);
}

QString field(const PaperRecord& r, const QString& name) {
    const QHash<QString, QString> fields{
        {"left", QString::number(r.left)},
        {"top", QString::number(r.top)},
        {"width", QString::number(r.width)},
        {"height", QString::number(r.height)},
        {"locked", QString::number(r.locked)},
        {"on_top", QString::number(r.stay_on_top)},
        {"paper", rgb_text(r.colors.paper_color)},
        {"bar", rgb_text(r.colors.bar_color)},
        {"scroll", QString::number(r.scroll_bars)},
        {"script", r.script_path},
        {"interval", QString::number(r.script_interval)},
    };
    return fields.value(name, "<unknown field>");
}

} // namespace

void TestE2eCommandLine::forwarded_switches_shape_the_new_paper() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    ProgramRunner runner;
    QFile script(runner.folder() + "/a.js");
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.close();
    arguments.replaceInStrings("%folder%", runner.folder());
    expected.replace("%folder%", runner.folder());
    QVERIFY(runner.start_instance());
    QCOMPARE(runner.run_later_start(arguments), 0);
    QCOMPARE(runner.terminate_instance(), 0);
    const QStringList files = QDir(runner.data_folder()).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    const auto paper = read_paper_file(runner.data_folder() + "/" + files[0]);
    QVERIFY(paper);
    QCOMPARE(paper->body->toPlainText(), QString("x"));
    QStringList found;
    for (const QString& pair : expected.split(' '))
        found << pair.section('=', 0, 0) + "=" + field(paper->record, pair.section('=', 0, 0));
    QCOMPARE(found.join(QChar(u' ')), expected);
}

void TestE2eCommandLine::forwarded_picture_switches_make_a_picture_paper_data() {
    QTest::addColumn<QStringList>("arguments");
    // The first five fields of the stored entry; "*" takes any value.
    QTest::addColumn<QStringList>("entry");
    QTest::newRow("bare picture path")
        << QStringList{"%folder%/p.png"} << QStringList{"*", "*", "200", "0", "%folder%/p.png"};
    QTest::newRow("missing file skipped, options applied")
        << QStringList{"/p", "%folder%/missing.png", "/p", "%folder%/p.png", "/o", "t", "/r", "10",
                       "20"}
        << QStringList{"10", "20", "200", "-1", "%folder%/p.png"};
    QTest::newRow("empty picture paper")
        << QStringList{"/p"} << QStringList{"*", "*", "200", "0", ""};
}

void TestE2eCommandLine::forwarded_picture_switches_make_a_picture_paper() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, entry);
    ProgramRunner runner;
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QVERIFY(picture.save(runner.folder() + "/p.png"));
    arguments.replaceInStrings("%folder%", runner.folder());
    entry.replaceInStrings("%folder%", runner.folder());
    QVERIFY(runner.start_instance());
    QCOMPARE(runner.run_later_start(arguments), 0);
    QCOMPARE(runner.terminate_instance(), 0);

    QFile ini(runner.folder() + "/ini.ini");
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(ini.readAll());
    const QString pict = text.section("[pict]", 1).section("\n[", 0, 0);
    QVERIFY2(pict.contains("\ncount=1"), qPrintable(text));
    const QStringList fields = pict.section("\n0=", 1).section('\n', 0, 0).split(',').mid(0, 5);
    QCOMPARE(fields.size(), 5);
    for (int i = 0; i < 5; ++i) {
        if (entry[i] != "*")
            QCOMPARE(fields[i], entry[i]);
    }
}

void TestE2eCommandLine::forwarded_script_runs_once() {
    ProgramRunner runner;
    QFile script(runner.folder() + "/hello.js");
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("print(' ran ' + arguments[0]);");
    script.close();
    QVERIFY(runner.start_instance());
    QCOMPARE(runner.run_later_start({"/n", "x", "/s", script.fileName()}), 0);
    QCOMPARE(runner.terminate_instance(), 0);
    const QStringList files = QDir(runner.data_folder()).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    const auto paper = read_paper_file(runner.data_folder() + "/" + files[0]);
    QVERIFY(paper);
    QCOMPARE(paper->body->toPlainText(), QString("x ran -button"));
}

void TestE2eCommandLine::own_start_takes_the_same_switches() {
    ProgramRunner runner;
    QVERIFY(runner.start_instance({"/n", "own", "/r", "30", "40", "300", "200", "/o", "l"}));
    QCOMPARE(runner.terminate_instance(), 0);
    const QStringList files = QDir(runner.data_folder()).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    const auto paper = read_paper_file(runner.data_folder() + "/" + files[0]);
    QVERIFY(paper);
    QCOMPARE(paper->body->toPlainText(), QString("own"));
    QCOMPARE(
        QRect(paper->record.left, paper->record.top, paper->record.width, paper->record.height),
        QRect(30, 40, 300, 200));
    QVERIFY(paper->record.locked);
}

void TestE2eCommandLine::help_shows_every_switch_with_an_example() {
    ProgramRunner runner;
    const ProgramRunner::Finished help = runner.run({{"--help"}, {}, {}});
    QCOMPARE(help.exit_code, 0);
    QStringList examples;
    for (const QString& line : help.output.split('\n')) {
        if (line.trimmed().startsWith("quillomatic "))
            examples << line;
    }
    for (const char* word : {"/n", "/p", "/o", "/r", "/s", "/c", ".png"})
        QVERIFY2(examples.join(QChar(u'\n')).contains(word),
                 qPrintable(QString(word) + " in\n" + help.output));
    // Asking for help starts nothing.
    QVERIFY(!QFileInfo::exists(runner.folder() + "/ini.ini"));
}

QTEST_MAIN(TestE2eCommandLine)
#include "test_e2e_command_line.moc"
