/*
 * Table tests for the rule functions that format script messages, choose which stderr text becomes
 * an error report, build log entries, append report lines, keep the recent-script list and pick
 * the line an error is reported at. Most tests pair a _data table with a body that calls one
 * function and compares its result with the row.
 */
#include "script_rules.h"

#include "date_time.h"

#include <QTest>

class TestScriptRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void messages();
    void stderr_report_data();
    void stderr_report();
    void log_bytes_data();
    void log_bytes();
    void line_added_data();
    void line_added();
    void recent_scripts_data();
    void recent_scripts();
    void reported_line_data();
    void reported_line();
};

void TestScriptRules::messages() {
    // The formats: syntax errors read "SyntaxError: Line(n) => text", exceptions "Exception:
    // Name(n) => text", aborts "Abort Script(n)", and error_report puts the line and a colon in
    // front.
    QCOMPARE(syntax_error_message(3, "Expected token `)'"),
             "SyntaxError: Line(3) => Expected token `)'");
    QCOMPARE(exception_message("TypeError", 12, "no"), "Exception: TypeError(12) => no");
    QCOMPARE(abort_message(7), "Abort Script(7)");
    QCOMPARE(error_report(3, "SyntaxError: Line(3) => x"), "3:SyntaxError: Line(3) => x");
}

void TestScriptRules::stderr_report_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("report");
    // Text containing "error" in any case gets the prefix "Error "; an abort and empty text give
    // no report.
    QTest::newRow("syntax error") << "SyntaxError: Line(3) => x\r\n"
                                  << "Error SyntaxError: Line(3) => x\r\n";
    QTest::newRow("any case of error") << "ERROR here"
                                       << "Error ERROR here";
    QTest::newRow("abort speaks of no error") << "Abort Script(0)\r\n" << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestScriptRules::stderr_report() {
    QFETCH(QString, text);
    QFETCH(QString, report);
    QCOMPARE(::stderr_report(text), report);
}

void TestScriptRules::log_bytes_data() {
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("second_line");
    // The first line is the date text, two spaces and the path, ending in CR LF; the report
    // follows as the second line, with CR LF added unless it already ends with one, so an empty
    // report leaves a bare CR LF.
    QTest::newRow("error report") << "3:SyntaxError: x"
                                  << "3:SyntaxError: x\r\n";
    QTest::newRow("standard error brings its line end") << "Error x\r\n"
                                                        << "Error x\r\n";
    QTest::newRow("empty report, empty line") << QString() << "\r\n";
}

void TestScriptRules::log_bytes() {
    QFETCH(QString, report);
    QFETCH(QString, second_line);
    const QDateTime now(QDate(2026, 3, 4), QTime(5, 6, 7));
    QCOMPARE(script_log_bytes(now, "/home/u/a.dms", report),
             (date_time_text(now) + "  /home/u/a.dms\r\n" + second_line).toUtf8());
}

void TestScriptRules::line_added_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("addition");
    // The addition always ends with a newline and starts with one only when the text is not empty
    // and does not already end with one: "ab" gets "\n3:x\n".
    QTest::newRow("empty text") << QString() << "3:x\n";
    QTest::newRow("after a line end") << "Error x\n"
                                      << "3:x\n";
    QTest::newRow("a line of its own") << "ab"
                                       << "\n3:x\n";
}

void TestScriptRules::line_added() {
    QFETCH(QString, text);
    QFETCH(QString, addition);
    QCOMPARE(line_addition(text, "3:x"), addition);
}

void TestScriptRules::recent_scripts_data() {
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QStringList>("result");
    // An unknown path is put first; a path already listed, compared without regard to case, leaves
    // the list unchanged.
    QTest::newRow("new path goes first")
        << QStringList{"/a.dms"} << QStringList{"/b.dms", "/a.dms"};
    QTest::newRow("known path stays where it is")
        << QStringList{"/x.dms", "/b.dms"} << QStringList{"/x.dms", "/b.dms"};
    QTest::newRow("case does not matter")
        << QStringList{"/x.dms", "/B.DMS"} << QStringList{"/x.dms", "/B.DMS"};
}

void TestScriptRules::recent_scripts() {
    QFETCH(QStringList, list);
    QFETCH(QStringList, result);
    remember_recent_script(list, "/b.dms");
    QCOMPARE(list, result);
}

void TestScriptRules::reported_line_data() {
    QTest::addColumn<int>("own_line");
    QTest::addColumn<QStringList>("stack");
    QTest::addColumn<int>("line");
    // The engine gives files as URLs.
    const QString library = "file:" + own_code_file("library");
    const QString memo = "file:" + own_code_file("memo");
    QTest::newRow("no stack: the error's own line") << 4 << QStringList{} << 4;
    QTest::newRow("raised in the script")
        << 7 << QStringList{"f:7:3:file:///s/a.js", "%entry:9:1:file:///s/a.js"} << 7;
    QTest::newRow("raised by the paper object")
        << 14 << QStringList{"ShowAsHtml:14:20:" + memo, "%entry:3:3:file:///s/a.js"} << 3;
    QTest::newRow("raised by the list, called from a function")
        << 60
        << QStringList{"set:60:21:" + library, "g:5:9:file:///s/a.js", "%entry:8:1:file:///s/a.js"}
        << 5;
    QTest::newRow("script given as text")
        << 60 << QStringList{"set:60:21:" + library, "%entry:2:1:"} << 2;
    QTest::newRow("only own code") << 60 << QStringList{"set:60:21:" + library} << 60;
}

void TestScriptRules::reported_line() {
    QFETCH(int, own_line);
    QFETCH(QStringList, stack);
    QFETCH(int, line);
    QCOMPARE(::reported_line(own_line, stack), line);
}

QTEST_GUILESS_MAIN(TestScriptRules)
#include "test_script_rules.moc"
