/*
 * End-to-end checks of the command line. Each test makes a ProgramRunner with a fresh temporary
 * program folder and starts the instance. It passes switches either to that instance's own start
 * or through a later start that forwards them, then ends the instance with SIGTERM so it saves.
 * Results are read back from disk: the single paper file through read_paper_file, or the [pict]
 * entry of ini.ini. Data rows write %folder% and %pics% in paths, which the test bodies replace
 * once the runner's folder exists.
 */
#include "paper_file.h"
#include "program_runner.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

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
    void relative_paths_count_from_the_typing_start_data();
    void relative_paths_count_from_the_typing_start();
    void toolkit_options_are_paper_text_data();
    void toolkit_options_are_paper_text();
    void own_start_takes_the_same_switches();
    void help_shows_every_switch_with_an_example();
};

void TestE2eCommandLine::forwarded_switches_shape_the_new_paper_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected"); // fields of the saved header, as "name=value"
    // /r gives left, top, width and height. Width 30 and height 40 come back as 120 and 90, so a
    // small size is raised while the position stays as typed.
    QTest::newRow("position, size raised to the minimum")
        << QStringList{"/n", "x", "/r", "10", "20", "30", "40"}
        << "left=10 top=20 width=120 height=90";
    QTest::newRow("locked") << QStringList{"/n", "x", "/o", "l"} << "locked=1 on_top=0";
    QTest::newRow("topmost") << QStringList{"/n", "x", "/o", "t"} << "locked=0 on_top=1";
    // A repeated /o t still saves on_top=1, so the option sets the flag rather than toggling it.
    QTest::newRow("topmost asked twice")
        << QStringList{"/n", "x", "/o", "t", "/o", "t"} << "locked=0 on_top=1";
    QTest::newRow("scroll bars") << QStringList{"/n", "x", "/o", "s"} << "scroll=1 locked=0";
    // The test body creates an empty a.js but never b.js. Only the first script row therefore
    // keeps its path and interval; the missing file saves an empty path and interval 0.
    QTest::newRow("script with its interval") << QStringList{"/n", "x", "/s", "%folder%/a.js", "30"}
                                              << "script=%folder%/a.js interval=30";
    QTest::newRow("missing script")
        << QStringList{"/n", "x", "/s", "%folder%/b.js", "30"} << "script= interval=0";
    // /c takes a color name or a bare number, and each row checks both saved colors.
    QTest::newRow("green") << QStringList{"/n", "x", "/c", "green"}
                           << "paper=221,252,208 bar=170,224,149";
    QTest::newRow("hue") << QStringList{"/n", "x", "/c", "200"}
                         << "paper=217,242,255 bar=123,206,247";
}

namespace {

// Red sits in the low byte. For example, 0x00D0FCDD gives 221,252,208, the green row's paper
// color.
QString rgb_text(quint32 color) {
    return QString("%1,%2,%3").arg(color & 0xFF).arg((color >> 8) & 0xFF).arg(color >> 16);
}

QString field(const PaperRecord& r, const QString& name) {
    // Every field is built on each call so that any expected name can be looked up. Flags print as
    // 0 or 1.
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
    // A misspelt name in a data row yields this marker, which then shows up in the failed
    // comparison.
    return fields.value(name, "<unknown field>");
}

// The fields of the one picture paper stored in the folder's settings file.
QStringList first_picture_entry(const QString& folder) {
    QFile ini(folder + "/ini.ini");
    if (!ini.open(QIODevice::ReadOnly))
        return {};
    // Takes the text after the [pict] header, up to the next line that starts a section.
    const QString pict = QString::fromUtf8(ini.readAll()).section("[pict]", 1).section("\n[", 0, 0);
    // Anything but exactly one stored picture paper gives an empty list, which the callers' size
    // checks turn into a failure.
    if (!pict.contains("\ncount=1"))
        return {};
    // The value of key 0 is the entry, split at commas; its fifth part is the picture path.
    return pict.section("\n0=", 1).section('\n', 0, 0).split(',');
}

// The one paper file of the folder.
std::optional<PaperFileContent> only_paper(const QString& data_folder) {
    const QStringList files = QDir(data_folder).entryList(QDir::Files);
    // Zero files or several files give nullopt, so a test fails instead of reading an arbitrary
    // one.
    if (files.size() != 1)
        return std::nullopt;
    return read_paper_file(data_folder + "/" + files[0]);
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
    // The paper is read only after SIGTERM, because the instance saves at its end.
    QCOMPARE(runner.run_later_start(arguments), 0);
    QCOMPARE(runner.terminate_instance(), 0);
    const QStringList files = QDir(runner.data_folder()).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    const auto paper = read_paper_file(runner.data_folder() + "/" + files[0]);
    QVERIFY(paper);
    QCOMPARE(paper->body->toPlainText(), QString("x"));
    QStringList found;
    // Each name=value pair is rebuilt with the saved value of that field, so a failure prints both
    // whole lines. For example, expected "locked=1 on_top=0" against found "locked=1 on_top=1".
    for (const QString& pair : expected.split(' '))
        found << pair.section('=', 0, 0) + "=" + field(paper->record, pair.section('=', 0, 0));
    QCOMPARE(found.join(QChar(u' ')), expected);
}

void TestE2eCommandLine::forwarded_picture_switches_make_a_picture_paper_data() {
    QTest::addColumn<QStringList>("arguments");
    // The first five fields of the stored entry; "*" takes any value.
    QTest::addColumn<QStringList>("entry");
    // A path given without any switch still makes a picture paper. "*" skips the position fields,
    // which this row does not set.
    QTest::newRow("bare picture path")
        << QStringList{"%folder%/p.png"} << QStringList{"*", "*", "200", "0", "%folder%/p.png"};
    // The /p that names a missing file adds no paper, while the /o t and /r 10 20 after the second
    // /p still apply. The entry then starts 10,20, and its fourth field reads -1 where plain rows
    // read 0.
    QTest::newRow("missing file skipped, options applied")
        << QStringList{"/p", "%folder%/missing.png", "/p", "%folder%/p.png", "/o", "t", "/r", "10",
                       "20"}
        << QStringList{"10", "20", "200", "-1", "%folder%/p.png"};
    QTest::newRow("empty picture paper")
        << QStringList{"/p"} << QStringList{"*", "*", "200", "0", ""};
    QTest::newRow("on top asked twice") << QStringList{"/p", "%folder%/p.png", "/o", "t", "/o", "t"}
                                        << QStringList{"*", "*", "200", "-1", "%folder%/p.png"};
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

    // mid(0, 5) of an empty list is empty, so a missing entry fails on the size check rather than
    // on indexing.
    const QStringList fields = first_picture_entry(runner.folder()).mid(0, 5);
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
    // The script appends " ran " plus its first argument to the paper. A body of "x ran -button"
    // holds that text once, so the forwarded script ran a single time, with "-button" as the
    // argument.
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

void TestE2eCommandLine::relative_paths_count_from_the_typing_start_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("forwarded"); // else the arguments of the instance's own start
    QTest::addColumn<QString>("stored"); // "picture" or "script", then its path
    // The path is typed relative in each row and must be stored as an absolute path under pics,
    // where the typing start ran.
    QTest::newRow("picture alone, forwarded")
        << QStringList{"photo.png"} << true << "picture %pics%/photo.png";
    QTest::newRow("picture alone, own start")
        << QStringList{"photo.png"} << false << "picture %pics%/photo.png";
    QTest::newRow("picture of /p, forwarded")
        << QStringList{"/p", "photo.png"} << true << "picture %pics%/photo.png";
    QTest::newRow("script of /s, forwarded")
        << QStringList{"/n", "x", "/s", "args.js"} << true << "script %pics%/args.js";
    QTest::newRow("script of /s, own start")
        << QStringList{"/n", "x", "/s", "args.js"} << false << "script %pics%/args.js";
}

// The later start types relative paths in a folder of its own, and runs
// without the desktop's $XDG_RUNTIME_DIR and with a $TMPDIR of its own, as
// from a cron job: it must still find the instance.
void TestE2eCommandLine::relative_paths_count_from_the_typing_start() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, forwarded);
    QFETCH(QString, stored);
    ProgramRunner runner;
    const QString pics = runner.folder() + "/pics";
    QVERIFY(QDir().mkpath(pics));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QVERIFY(picture.save(pics + "/photo.png"));
    QFile script(pics + "/args.js");
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("print(' ran');");
    script.close();
    stored.replace("%pics%", pics);
    // The runtime folder is made owner-only, as a session's runtime folder is, and it is given
    // only to the instance.
    QTemporaryDir runtime;
    QVERIFY(QFile::setPermissions(runtime.path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QList<QPair<QString, QString>> desktop{{"XDG_RUNTIME_DIR", runtime.path()}};
    // The null value removes XDG_RUNTIME_DIR from the later start, and TMPDIR points at the runner
    // folder. The later start therefore shares neither location with the instance.
    const QList<QPair<QString, QString>> cron{{"XDG_RUNTIME_DIR", QString()},
                                              {"TMPDIR", runner.folder()}};

    if (forwarded) {
        QVERIFY(runner.start_instance({{}, desktop, {}, {}}));
        // pics is the later start's working folder, so "photo.png" resolves against it. Its output
        // is shown if it fails.
        const ProgramRunner::Finished later = runner.run({arguments, cron, {}, pics});
        QVERIFY2(later.exit_code == 0, qPrintable(later.output));
    } else {
        QVERIFY(runner.start_instance({arguments, desktop, {}, pics}));
    }
    QCOMPARE(runner.terminate_instance(), 0);

    if (stored.startsWith("picture ")) {
        const QStringList entry = first_picture_entry(runner.folder());
        QVERIFY2(entry.size() > 4, qPrintable(entry.join(',')));
        QCOMPARE("picture " + entry[4], stored);
    } else {
        const auto paper = only_paper(runner.data_folder());
        QVERIFY(paper);
        QCOMPARE("script " + paper->record.script_path, stored);
        QCOMPARE(paper->body->toPlainText(), QString("x ran"));
    }
}

void TestE2eCommandLine::toolkit_options_are_paper_text_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("forwarded");
    QTest::addColumn<QString>("text");
    // Each case is added twice, once for the instance's own start and once forwarded, so both ways
    // of starting meet the same rule.
    for (const bool forwarded : {false, true}) {
        const char* how = forwarded ? "forwarded" : "own start";
        QTest::addRow("-reverse, %s", how)
            << QStringList{"/n", "-reverse"} << forwarded << "-reverse";
        QTest::addRow("-style, %s", how)
            << QStringList{"/n", "-style", "/o", "l"} << forwarded << "-style";
        // Even --help after /n becomes paper text rather than a request for help.
        QTest::addRow("--help after /n, %s", how)
            << QStringList{"/n", "--help"} << forwarded << "--help";
    }
}

// Every token after the program's name is the user's; the toolkit must not
// take "-reverse" or "-style" for one of its options.
void TestE2eCommandLine::toolkit_options_are_paper_text() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, forwarded);
    QFETCH(QString, text);
    ProgramRunner runner;
    if (forwarded) {
        QVERIFY(runner.start_instance());
        QCOMPARE(runner.run_later_start(arguments), 0);
    } else {
        QVERIFY(runner.start_instance(arguments));
    }
    QCOMPARE(runner.terminate_instance(), 0);
    const auto paper = only_paper(runner.data_folder());
    QVERIFY(paper);
    // The whole body must equal the token, so the option neither vanished nor changed the text.
    QCOMPARE(paper->body->toPlainText(), text);
}

void TestE2eCommandLine::own_start_takes_the_same_switches() {
    ProgramRunner runner;
    // A size of 300 by 200 is above the 120 by 90 that small sizes are raised to, so /r is saved
    // exactly as typed.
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
        // Example lines are those that start with the program name after trimming, so indented
        // examples count.
        if (line.trimmed().startsWith("quillomatic "))
            examples << line;
    }
    // Each switch and a .png path must appear in the example lines, not merely in the surrounding
    // prose.
    for (const char* word : {"/n", "/p", "/o", "/r", "/s", "/c", ".png"})
        QVERIFY2(examples.join(QChar(u'\n')).contains(word),
                 qPrintable(QString(word) + " in\n" + help.output));
    // Asking for help starts nothing.
    QVERIFY(!QFileInfo::exists(runner.folder() + "/ini.ini"));
}

QTEST_MAIN(TestE2eCommandLine)
#include "test_e2e_command_line.moc"
