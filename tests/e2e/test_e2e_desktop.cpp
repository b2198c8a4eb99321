#include "date_time.h"
#include "paper_file.h"
#include "program_runner.h"
#include "x_display.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QThread>

// The real program on a real (virtual) X display: typed text, a message box
// outliving the start that caused it, and a display that goes away.
class TestE2eDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void text_typed_into_a_restored_paper_survives_a_kill();
    void start_that_hangs_up_during_a_message_box_does_no_harm();
    void display_going_away_loses_nothing();
};

namespace {

// A paper created at 6 o'clock on 1 December 2026, and its id.
constexpr double created = 46357.25;
const QString id = QStringLiteral("20261201060000000");

void write_paper(const QString& data_folder, const QString& text) {
    PaperRecord record;
    record.created = created;
    record.left = 200;
    record.top = 150;
    record.width = 300;
    record.height = 200;
    QTextDocument body;
    body.setPlainText(text);
    QVERIFY(save_paper_file(id, paper_file_bytes(record, body, {}), data_folder,
                            QFileInfo(data_folder).path())
                .isEmpty());
}

QStringList paper_texts(const QString& data_folder) {
    QStringList texts;
    for (const QString& name : QDir(data_folder).entryList(QDir::Files, QDir::Name)) {
        const auto content = read_paper_file(data_folder + "/" + name);
        texts.append(content ? content->body->toPlainText() : "<not a paper: " + name + ">");
    }
    return texts;
}

// A program folder whose first-run notice was shown: no other window than
// the papers and the boxes of the test.
void skip_first_run_notice(const QString& folder) {
    QFile ini(folder + "/ini.ini");
    QVERIFY(ini.open(QIODevice::WriteOnly) && ini.write("[setting]\nisFirstrun=1\n") > 0);
}

// Starts the program again (no display needed) and closes it, which saves
// every paper it found, from its recovery copies too.
QStringList texts_after_a_restart(ProgramRunner& runner) {
    if (!runner.start_instance() || runner.terminate_instance() != 0)
        return {"<the restart failed: " + runner.instance_log() + ">"};
    return paper_texts(runner.data_folder());
}

} // namespace

void TestE2eDesktop::text_typed_into_a_restored_paper_survives_a_kill() {
    XDisplay display;
    if (display.name().isEmpty())
        QSKIP(display.why_not());
    ProgramRunner runner;
    skip_first_run_notice(runner.folder());
    write_paper(runner.data_folder(), "saved line");
    QVERIFY2(runner.start_instance({{}, display.environment(), {}}),
             qPrintable(runner.instance_log()));
    const QString window = display.wait_for_window(id);
    QVERIFY2(!window.isEmpty(), qPrintable(runner.instance_log()));
    // A click into the text (the paper lies at 200, 150), then typing at its end.
    QVERIFY(display.xdotool({"mousemove", "350", "260", "click", "1"}));
    QThread::msleep(300);
    QVERIFY(display.xdotool({"key", "ctrl+End"}));
    QVERIFY(display.xdotool({"type", "--delay", "20", " and typed after the start"}));
    QThread::msleep(3000);
    runner.instance().kill();
    QVERIFY(runner.instance().waitForFinished());

    QCOMPARE(texts_after_a_restart(runner), QStringList{"saved line and typed after the start"});
    QVERIFY2(runner.instance_log().contains("Restored as you last saw them: saved line"),
             qPrintable(runner.instance_log()));
}

// A picture that cannot be read shows a message box while the start that
// asked for it has already given up.
void TestE2eDesktop::start_that_hangs_up_during_a_message_box_does_no_harm() {
    XDisplay display;
    if (display.name().isEmpty())
        QSKIP(display.why_not());
    ProgramRunner runner;
    skip_first_run_notice(runner.folder());
    const QString broken = runner.folder() + "/broken.jpg";
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("no picture at all") > 0);
    file.close();
    QVERIFY2(runner.start_instance({{}, display.environment(), {}}),
             qPrintable(runner.instance_log()));
    auto impatient = runner.launch({{"/p", broken}, display.environment(), {}});
    const QString box = display.wait_for_window("^Quillomatic$");
    QVERIFY2(!box.isEmpty(), qPrintable(runner.instance_log()));
    impatient->kill();
    QVERIFY(impatient->waitForFinished());
    QThread::msleep(300);

    // The box has the keyboard: Enter is its OK.
    QVERIFY(display.xdotool({"key", "Return"}));
    QCOMPARE(runner.run({{"/n", "after the box"}, display.environment(), {}}, 15'000).exit_code, 0);
    QCOMPARE(runner.terminate_instance(), 0);
    // The bare display has no tray, so the start without papers showed an
    // empty one.
    QCOMPARE(paper_texts(runner.data_folder()), QStringList({"", "after the box"}));
}

void TestE2eDesktop::display_going_away_loses_nothing() {
    XDisplay display;
    if (display.name().isEmpty())
        QSKIP(display.why_not());
    ProgramRunner runner;
    QVERIFY2(runner.start_instance({{}, display.environment(), {}}),
             qPrintable(runner.instance_log()));
    QCOMPARE(
        runner.run({{"/n", "just before the display went"}, display.environment(), {}}).exit_code,
        0);
    // At once: no recovery copy has been written yet.
    display.kill();
    QVERIFY(runner.instance().waitForFinished(10'000));
    QCOMPARE(runner.instance().exitCode(), 1);
    // The first is the empty paper the start showed, for want of a tray.
    QCOMPARE(texts_after_a_restart(runner), QStringList({"", "just before the display went"}));
}

QTEST_GUILESS_MAIN(TestE2eDesktop)
#include "test_e2e_desktop.moc"
