/*
 * Runs each sample script from SAMPLES_DIR on a new text paper, the way a user does: the paper's
 * script button gets a left press and a left release. The test then waits until the controller's
 * script host DMS1 is no longer busy. After that it reads one piece of the paper's state and
 * matches it against a regular expression. Each data row gives the sample, the text put on the
 * paper first, which state to read ("title", "text", "html" or the canvas) and the pattern.
 */
#include "paper_editing.h"
#include "script_host.h"
#include "tfrmmain.h"
#include "tfrmpaper.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextEdit>

#include <memory>

// Every sample script that comes with the program, run from a paper's script
// button as a user runs it.
class TestPaperSamples : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void sample_runs_from_the_button_data();
    void sample_runs_from_the_button();

private:
    std::unique_ptr<QTemporaryDir> home;
    Clock clock;
};

void TestPaperSamples::init() {
    home = std::make_unique<QTemporaryDir>();
    // Each data row gets its own empty home, set before the test function builds the controller.
    qputenv("QUILLOMATIC_HOME", home->path().toUtf8());
}

void TestPaperSamples::sample_runs_from_the_button_data() {
    QTest::addColumn<QString>("sample");
    QTest::addColumn<QString>("text"); // the paper's text before the run
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("clock") << "clock.js"
                           << ""
                           << "text"
                           << "^\\d\\d:\\d\\d\\n\\d{4}/\\d\\d/\\d\\d$";
    QTest::newRow("countdown") << "countdown.js"
                               << ""
                               << "title"
                               << "^New Year: ";
    QTest::newRow("web view") << "webview.js"
                              << ""
                              << "html"
                              << "Memo";
    QTest::newRow("drawing") << "drawing.js"
                             << ""
                             << "canvas"
                             << "^true$";
    QTest::newRow("to-do counter") << "todo.js"
                                   << "[ ] a\n[x] b\n[ ] c"
                                   << "title"
                                   << "^To do: 2  done: 1$";
    QTest::newRow("file reader") << "readfile.js"
                                 << ""
                                 << "text"
                                 << "^1: // Reads a text file beside this script";
}

void TestPaperSamples::sample_runs_from_the_button() {
    QFETCH(QString, sample);
    QFETCH(QString, text);
    QFETCH(QString, check);
    QFETCH(QString, pattern);
    // Built on the stack, so each data row starts with a fresh controller that is destroyed at the
    // row's end.
    Tfrmmain main_controller(clock);
    Tfrmpaper* paper = main_controller.create_text_paper();
    paper->memo1->setPlainText(text);
    paper->set_script_path(QStringLiteral(SAMPLES_DIR "/") + sample);
    // Calling the press and release handlers in that order stands in for a full left click on the
    // script button.
    paper->btn_scrMouseDown(Qt::LeftButton);
    paper->btn_scrMouseUp(Qt::LeftButton);
    // The run may go on after the handlers return, so QTRY keeps processing events until the host
    // is idle.
    QTRY_VERIFY(!main_controller.DMS1->IsBusy());

    QTextBrowser* html = paper->editing->html_view();
    // Any check other than title, text or html reads canvas_shown(), turned into "true" or
    // "false". For html, a missing or hidden view gives an empty string, which cannot match
    // "Memo".
    const QString state = check == "title"  ? paper->title()
                          : check == "text" ? paper->memo1->toPlainText()
                          : check == "html"
                              ? (html && html->isVisible() ? html->toPlainText() : QString())
                              : QVariant(paper->canvas_shown()).toString();
    // The state that was read is put in the failure message.
    QVERIFY2(QRegularExpression(pattern).match(state).hasMatch(), qPrintable(state));
}

QTEST_MAIN(TestPaperSamples)
#include "test_paper_samples.moc"
