#include "main_timer.h"
#include "message_box.h"
#include "paper_file.h"
#include "script_rules.h"
#include "tfrmmain.h"
#include "tfrmpaper.h"
#include "title_button.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>

#include <memory>

namespace {

class FakeClock : public Clock {
public:
    QDateTime now() const override { return moment; }
    QDateTime moment{QDate(2026, 5, 6), QTime(7, 8, 9)};
};

const QString syntax_error = "SyntaxError: Line(3) => Expected token `)'";
const QByteArray line_3_syntax_error = "a = 1;\nb = 2;\nc = (;\n";

} // namespace

// Paper scripts run by the main controller: where their output and errors
// go, and when the timer runs them again.
class TestPaperScripts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void output_is_added_to_the_paper_data();
    void output_is_added_to_the_paper();
    void output_leaves_the_text_plain();
    void addresses_in_the_output_are_underlined();
    void syntax_error_on_the_paper_text();
    void syntax_error_in_two_boxes();
    void log_keeps_only_the_last_report();
    void errors_reach_the_paper_whose_script_failed();
    void run_happens_in_the_scripts_folder();
    void right_release_compiles_only();
    void repeat_waits_more_than_the_interval();

private:
    QString write_script(const QString& name, const QByteArray& code);
    // A paper loaded from a file in data with the script and error route.
    Tfrmpaper* load_paper(const QString& script, int route, int interval = 0);

    std::unique_ptr<QTemporaryDir> home;
    FakeClock clock;
    std::unique_ptr<Tfrmmain> main_controller;
    int papers_written = 0;
};

void TestPaperScripts::init() {
    home = std::make_unique<QTemporaryDir>();
    QVERIFY(home->isValid());
    qputenv("QUILLOMATIC_HOME", home->path().toUtf8());
    main_controller = std::make_unique<Tfrmmain>(clock);
    // The tests tick the timer themselves.
    main_controller->main_timer->stop();
}

void TestPaperScripts::cleanup() {
    main_controller.reset();
}

QString TestPaperScripts::write_script(const QString& name, const QByteArray& code) {
    const QString path = home->filePath("scripts/" + name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(code);
    return path;
}

Tfrmpaper* TestPaperScripts::load_paper(const QString& script, int route, int interval) {
    PaperRecord record;
    record.created = 46000.0 + ++papers_written;
    record.script_path = script;
    record.script_output = route;
    record.script_interval = interval;
    QTextDocument body;
    const QString path = home->filePath("data/" + paper_id_of_day_count(record.created));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return nullptr;
    file.write(paper_file_bytes(record, body, QTextCharFormat()));
    file.close();
    if (!main_controller->load_paper_file(path))
        return nullptr;
    return main_controller->paper_list.last();
}

void TestPaperScripts::output_is_added_to_the_paper_data() {
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("two prints follow each other") << QByteArray("print('a'); print('b');") << "xab";
    QTest::newRow("println ends each argument's line")
        << QByteArray("println('a', 'b');") << "xa\nb\n";
}

void TestPaperScripts::output_is_added_to_the_paper() {
    QFETCH(QByteArray, code);
    QFETCH(QString, text);
    Tfrmpaper* paper = load_paper(write_script("out.dms", code), 0);
    QVERIFY(paper);
    paper->memo1->setPlainText("x");
    main_controller->run_script_file(*paper, paper->script_path(), {}, ScriptRun::run);
    QCOMPARE(paper->memo1->toPlainText(), text);
    QCOMPARE(main_controller->script_paper(), paper);
}

void TestPaperScripts::output_leaves_the_text_plain() {
    Tfrmpaper* paper = load_paper(write_script("out.dms", "print('a');"), 0);
    QVERIFY(paper);
    const auto run = [&] {
        main_controller->run_script_file(*paper, paper->script_path(), {}, ScriptRun::run);
    };
    const auto bold_at = [&](int position) {
        QTextCursor cursor(paper->memo1->document());
        cursor.setPosition(position + 1);
        return cursor.charFormat().fontWeight() == QFont::Bold;
    };
    run();
    run();
    QCOMPARE(paper->memo1->toPlainText(), "aa");
    // Typed in bold between two runs: the next output makes the text plain.
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCursor(paper->memo1->document()).insertText("B", bold);
    QVERIFY(bold_at(0));
    run();
    QCOMPARE(paper->memo1->toPlainText(), "Baaa");
    QVERIFY(!bold_at(0));
    QVERIFY(!paper->memo1->document()->isUndoAvailable());
}

void TestPaperScripts::addresses_in_the_output_are_underlined() {
    Tfrmpaper* paper =
        load_paper(write_script("link.dms",
                                "print('see http://a.example/x');\nprintln(' and www.b.example');"),
                   0);
    QVERIFY(paper);
    main_controller->run_script_file(*paper, paper->script_path(), {}, ScriptRun::run);
    QTRY_COMPARE(paper->memo1->extraSelections().size(), 2);
    QCOMPARE(paper->memo1->extraSelections().at(1).cursor.selectedText(), "www.b.example");
}

void TestPaperScripts::syntax_error_on_the_paper_text() {
    Tfrmpaper* paper = load_paper(write_script("bad.dms", line_3_syntax_error), 0);
    QVERIFY(paper);
    main_controller->run_script_file(*paper, paper->script_path(), {}, ScriptRun::run);
    QCOMPARE(paper->memo1->toPlainText(), "Error " + syntax_error + "\n3:" + syntax_error + "\n");
}

void TestPaperScripts::syntax_error_in_two_boxes() {
    Tfrmpaper* paper = load_paper(write_script("bad.dms", line_3_syntax_error), 1);
    QVERIFY(paper);
    const qsizetype answered = MessageBoxes::answered_texts().size();
    MessageBoxes::set_next_answer(QMessageBox::Ok);
    MessageBoxes::set_next_answer(QMessageBox::Ok);
    main_controller->run_script_file(*paper, paper->script_path(), {}, ScriptRun::run);
    QCOMPARE(MessageBoxes::answered_texts().mid(answered),
             (QStringList{"Error " + syntax_error + "\r\n", "3:" + syntax_error}));
    QCOMPARE(paper->memo1->toPlainText(), QString());
}

void TestPaperScripts::log_keeps_only_the_last_report() {
    const QString first = write_script("first.dms", "\nnull.f();\n");
    const QString second = write_script("second.dms", line_3_syntax_error);
    Tfrmpaper* paper = load_paper(first, 2);
    QVERIFY(paper);
    main_controller->run_script_file(*paper, first, {}, ScriptRun::run);
    clock.moment = clock.moment.addSecs(5);
    main_controller->run_script_file(*paper, second, {}, ScriptRun::run);
    QFile log(home->filePath("scripterror.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    // The header names the paper's own script, whichever file ran.
    QCOMPARE(log.readAll(), script_log_bytes(clock.now(), first, "3:" + syntax_error));
    QCOMPARE(paper->memo1->toPlainText(), QString());
}

void TestPaperScripts::errors_reach_the_paper_whose_script_failed() {
    Tfrmpaper* good = load_paper(write_script("good.dms", "print('a');"), 0);
    Tfrmpaper* bad = load_paper(write_script("bad.dms", line_3_syntax_error), 0);
    QVERIFY(good && bad);
    main_controller->run_script_file(*good, good->script_path(), {}, ScriptRun::run);
    main_controller->run_script_file(*bad, bad->script_path(), {}, ScriptRun::run);
    QCOMPARE(good->memo1->toPlainText(), "a");
    QVERIFY(bad->memo1->toPlainText().endsWith("3:" + syntax_error + "\n"));
    QCOMPARE(main_controller->script_paper(), bad);
}

void TestPaperScripts::run_happens_in_the_scripts_folder() {
    Tfrmpaper* paper = load_paper(write_script("in/folder.dms", "print('a');"), 0);
    QVERIFY(paper);
    const QString before = QDir::currentPath();
    QString during;
    connect(paper->memo1->document(), &QTextDocument::contentsChanged, this,
            [&] { during = QDir::currentPath(); });
    main_controller->run_script_file(*paper, paper->script_path(), {}, ScriptRun::run);
    QCOMPARE(QFileInfo(during), QFileInfo(home->filePath("scripts/in")));
    QCOMPARE(QDir::currentPath(), before);
}

void TestPaperScripts::right_release_compiles_only() {
    Tfrmpaper* paper = load_paper(write_script("bad.dms", line_3_syntax_error), 0);
    Tfrmpaper* quiet = load_paper(write_script("good.dms", "print('ran');"), 0);
    QVERIFY(paper && quiet);
    QTest::mouseClick(paper->btn_scr, Qt::RightButton);
    paper->PopupMenuScript->close();
    QCOMPARE(paper->memo1->toPlainText(), "Error " + syntax_error + "\n3:" + syntax_error + "\n");
    QTest::mouseClick(quiet->btn_scr, Qt::RightButton);
    quiet->PopupMenuScript->close();
    QCOMPARE(quiet->memo1->toPlainText(), QString());
    QTest::mouseClick(quiet->btn_scr, Qt::LeftButton);
    QCOMPARE(quiet->memo1->toPlainText(), "ran");
}

void TestPaperScripts::repeat_waits_more_than_the_interval() {
    Tfrmpaper* paper = load_paper(write_script("tick.dms", "print(arguments[0], ' ');"), 0, 10);
    QVERIFY(paper);
    MainTimer& timer = *main_controller->main_timer;
    // Loaded far in the past: the first tick runs it.
    timer.Timer1Timer();
    QCOMPARE(paper->memo1->toPlainText(), "-timer ");
    QCOMPARE(paper->script_last_run(), clock.now_ms());
    clock.moment = clock.moment.addMSecs(10'000);
    timer.Timer1Timer();
    QCOMPARE(paper->memo1->toPlainText(), "-timer ");
    clock.moment = clock.moment.addMSecs(1000);
    timer.Timer1Timer();
    QCOMPARE(paper->memo1->toPlainText(), "-timer -timer ");
    // A hidden paper is skipped.
    paper->hide();
    clock.moment = clock.moment.addMSecs(60'000);
    timer.Timer1Timer();
    QCOMPARE(paper->memo1->toPlainText(), "-timer -timer ");
}

QTEST_MAIN(TestPaperScripts)
#include "test_paper_scripts.moc"
