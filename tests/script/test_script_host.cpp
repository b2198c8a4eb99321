#include "script_host.h"
#include "tjeditor.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace std::chrono_literals;

// A native class scripts construct by name.
class Greeter : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE Greeter() = default;
    Q_INVOKABLE QString hello() const { return QStringLiteral("hello"); }
};

// The engine as the program drives it: every event is written down.
class TestScriptHost : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void output_events_data();
    void output_events();
    void arguments_reach_the_script_data();
    void arguments_reach_the_script();
    void functions_of_the_last_run_can_be_called();
    void reset_forgets_the_globals_of_the_run();
    void strings_and_regexp_take_a_list_apart();
    void errors_are_reported_data();
    void errors_are_reported();
    void compiling_runs_nothing();
    void a_file_compiles_with_its_lines();
    void legacy_code_page_files_read_data();
    void legacy_code_page_files_read();
    void busy_engine_compiles_nothing();
    void host_class_is_constructed_by_name();
    void runaway_scripts_are_aborted_data();
    void runaway_scripts_are_aborted();
    void waiting_for_the_user_does_not_count();

private:
    std::unique_ptr<ScriptHost> host;
    QString out;
    QStringList out_events;
    QStringList errors; // "stderr" and "line|message" entries in order
};

void TestScriptHost::init() {
    host = std::make_unique<ScriptHost>();
    out.clear();
    out_events.clear();
    errors.clear();
    host->OnStdout = [this](const QString& s) {
        out += s;
        out_events.append(s);
    };
    host->OnStderr = [this](const QString& s) { errors.append("stderr " + s); };
    host->OnError = [this](int line, const QString& msg) {
        errors.append(QString::number(line) + "|" + msg);
    };
}

void TestScriptHost::output_events_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("events");
    QTest::newRow("two prints") << "print('a'); print('b');" << QStringList{"a", "b"};
    QTest::newRow("println ends each argument")
        << "println('a', 'b');" << QStringList{"a\r\n", "b\r\n"};
    QTest::newRow("writeln as println") << "writeln(1);" << QStringList{"1\r\n"};
    QTest::newRow("write passes texts of any value")
        << "write(1, true, null);" << QStringList{"1", "true", "null"};
    QTest::newRow("no argument, no event") << "print(); writeln();" << QStringList{};
}

void TestScriptHost::output_events() {
    QFETCH(QString, script);
    QFETCH(QStringList, events);
    QVERIFY(host->CompileScriptText(script));
    QCOMPARE(host->RunScript({}), 0);
    QCOMPARE(out_events, events);
    QVERIFY(errors.isEmpty());
}

void TestScriptHost::arguments_reach_the_script_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("printed");
    QTest::newRow("none") << QStringList{} << "0:undefined";
    QTest::newRow("button") << QStringList{"-button"} << "1:-button";
    QTest::newRow("configure is one text with a space")
        << QStringList{"-button -configure"} << "1:-button -configure";
}

void TestScriptHost::arguments_reach_the_script() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, printed);
    QVERIFY(host->CompileScriptText("print(arguments.length + ':' + arguments[0]);"));
    host->RunScript(arguments);
    QCOMPARE(out, printed);
}

void TestScriptHost::functions_of_the_last_run_can_be_called() {
    QVERIFY(host->CompileScriptText("function twice(s) { return s + s; }"));
    host->RunScript({});
    QString value;
    QVERIFY(host->CallScriptFunction("twice", {"ab"}, value));
    QCOMPARE(value, "abab");
    QVERIFY(!host->CallScriptFunction("thrice", {"ab"}, value));
    host->ResetRunState();
    QVERIFY(!host->CallScriptFunction("twice", {"ab"}, value));
    QVERIFY(errors.isEmpty());
}

void TestScriptHost::reset_forgets_the_globals_of_the_run() {
    // The library and the language come back as they were.
    QVERIFY(host->CompileScriptText("var declared = 5; implicit = 6; function f() {}\n"
                                    "print = null; Function = null; Math = 1;"));
    host->RunScript({});
    // Compiled before the next run resets: still nothing runs.
    QVERIFY(host->CompileScriptText(
        "print(typeof declared, typeof implicit, typeof f, typeof Strings, typeof Math);"));
    QCOMPARE(out, QString());
    host->RunScript({});
    QCOMPARE(out, "undefinedundefinedundefinedfunctionobject");
}

void TestScriptHost::strings_and_regexp_take_a_list_apart() {
    // The shape of the program's own parsing text: global matches, the
    // first group through RegExp.$1, a Strings list filled by index.
    const QString parser =
        "function process(s) {"
        "  list = s.match(/<post>.*?<\\/post>/igm); ret = new Strings();"
        "  if (list) for (i = 0; i < list.length; i++) {"
        "    one = new Strings(); one.add(''); one.add('');"
        "    if (list[i].match(/<title>(.*?)<\\/title>/i)) { one[0] = (RegExp.$1); }"
        "    if (list[i].match(/<BODY>(.*?)<\\/body>/i)) { one[1] = (RegExp.$1); }"
        "    ret.add(one.commaText);"
        "  }"
        "  return ret.text;"
        "} ";
    QVERIFY(host->CompileScriptText(parser));
    host->RunScript({});
    QString value;
    QVERIFY(
        host->CallScriptFunction("process",
                                 {"<post><title>Shop list</title><body>milk</body></post>\n"
                                  "<POST><body>a,b</body></POST><post><title>x\"y</title></post>"},
                                 value));
    QCOMPARE(value, "\"Shop list\",milk\r\n,\"a,b\"\r\n\"x\"\"y\",\r\n");
    QVERIFY(errors.isEmpty());
}

void TestScriptHost::errors_are_reported_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("compiles");
    QTest::addColumn<QStringList>("reported");
    const QString expected = "SyntaxError: Line(3) => Expected token `)'";
    QTest::newRow("syntax error on line 3")
        << "a = 1;\nb = 2;\nc = (;\n"
        << false << QStringList{"stderr " + expected + "\r\n", "3|" + expected};
    const QString type_error = "Exception: TypeError(2) => Cannot call method 'foo' of null";
    QTest::newRow("uncaught type error")
        << "print('a');\nnull.foo();\nprint('b');" << true
        << QStringList{"stderr " + type_error + "\r\n", "2|" + type_error};
    QTest::newRow("thrown text") << "\n\nthrow 'boom';" << true
                                 << QStringList{"stderr Exception: Error(3) => boom\r\n",
                                                "3|Exception: Error(3) => boom"};
    const QString thrown = "Exception: RangeError(2) => no";
    QTest::newRow("thrown in a function")
        << "function f() {\n  throw new RangeError('no');\n}\nf();" << true
        << QStringList{"stderr " + thrown + "\r\n", "2|" + thrown};
    const QString return_error =
        "SyntaxError: Line(1) => Return statement not allowed outside of Function declaration.";
    QTest::newRow("return at the top shows at the run")
        << "return 1;" << true
        << QStringList{"stderr " + return_error + "\r\n", "1|" + return_error};
    const QString list_error = "Exception: RangeError(3) => List index out of bounds (5)";
    QTest::newRow("list index out of bounds: the script's line")
        << "var s = new Strings();\ns.add('a');\ns[5] = 'x';" << true
        << QStringList{"stderr " + list_error + "\r\n", "3|" + list_error};
    const QString memo_error = "Exception: EThrow(3) => ShowAsHtml needs filename: ";
    QTest::newRow("paper object error: the script's line")
        << "var m = new Memo();\n\nfunction show() { m.ShowAsHtml(); }\nshow();" << true
        << QStringList{"stderr " + memo_error + "\r\n", "3|" + memo_error};
    QTest::newRow("an error object as the last value is no error")
        << "new Error('x')" << true << QStringList{};
}

void TestScriptHost::errors_are_reported() {
    QFETCH(QString, script);
    QFETCH(bool, compiles);
    QFETCH(QStringList, reported);
    // The paper object without a paper: enough to raise its errors.
    auto* memo = new TJEditor(
        host->engine(), [] { return nullptr; }, QString(), host.get());
    host->RegisterHostClass("Memo", memo->constructor());
    QCOMPARE(host->CompileScriptText(script), compiles);
    if (compiles)
        host->RunScript({});
    QCOMPARE(errors, reported);
}

void TestScriptHost::compiling_runs_nothing() {
    QVERIFY(host->CompileScriptText("print('ran');"));
    QVERIFY(!host->CompileScriptText("print('ran');\n}); print('broke out'); (function() {"));
    QCOMPARE(out, QString());
    // A failed compilation leaves no program to run.
    QCOMPARE(host->RunScript({}), -1);
    QCOMPARE(out, QString());
}

void TestScriptHost::a_file_compiles_with_its_lines() {
    QTemporaryDir dir;
    const QString path = dir.filePath("s.dms");
    QVERIFY(!host->CompileScriptFile(path));
    QVERIFY(errors.isEmpty());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("print('ok');\n\n\nx(;\n");
    file.close();
    QVERIFY(!host->CompileScriptFile(path));
    QCOMPARE(errors.value(1), "4|SyntaxError: Line(4) => Expected token `)'");
    // Blanks beyond 16 MB: valid, but no script.
    QByteArray big = "print('big');";
    big.append((qint64(16) << 20) - big.size(), ' ');
    for (const bool beyond : {false, true}) {
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(big + (beyond ? " " : ""));
        file.close();
        QCOMPARE(host->CompileScriptFile(path), !beyond);
    }
}

void TestScriptHost::legacy_code_page_files_read_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    QTest::newRow("UTF-8") << QByteArray("\xe8\xb5\xa4") << "JPN"
                           << "赤";
    QTest::newRow("Shift_JIS on a Japanese system") << QByteArray("\x90\xd4") << "JPN"
                                                    << "赤";
    QTest::newRow("Windows-1252 elsewhere") << QByteArray("Gr\xfcn") << "DEU"
                                            << "Grün";
}

// Scripts and the lists they load, saved on an older system in its code page.
void TestScriptHost::legacy_code_page_files_read() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, language);
    QFETCH(QString, text);
    QTemporaryDir dir;
    QFile script(dir.filePath("s.js"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("print('" + bytes + "');\nvar s = new Strings();\ns.loadFromFile('" +
                 QFile::encodeName(dir.filePath("list.txt")) + "');\nprint(s[0]);");
    script.close();
    QFile list(dir.filePath("list.txt"));
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write(bytes + "\r\n");
    list.close();
    host->set_text_language(language);
    QVERIFY(host->CompileScriptFile(script.fileName()));
    host->RunScript({});
    QCOMPARE(out, text + text);
}

void TestScriptHost::busy_engine_compiles_nothing() {
    QList<bool> seen;
    host->OnStdout = [this, &seen](const QString&) {
        seen << host->IsBusy() << host->CompileScriptText("1") << (host->RunScript({}) == -1);
    };
    QVERIFY(host->CompileScriptText("print('x');"));
    QVERIFY(!host->IsBusy());
    host->RunScript({});
    QCOMPARE(seen, (QList<bool>{true, false, true}));
    QVERIFY(!host->IsBusy());
}

void TestScriptHost::host_class_is_constructed_by_name() {
    host->RegisterHostClass("Greeter", Greeter::staticMetaObject);
    QVERIFY(host->CompileScriptText("print(new Greeter().hello());"));
    host->RunScript({});
    host->RunScript({});
    QCOMPARE(out, "hellohello");
}

void TestScriptHost::runaway_scripts_are_aborted_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("time_limit_ms");
    QTest::addColumn<qint64>("memory_limit");
    // Before the time limit, only the memory limit can have stopped it.
    QTest::addColumn<int>("stopped_within_ms");
    QTest::newRow("endless loop") << "print('start');\nwhile (true) {}" << 300 << (qint64(1) << 30)
                                  << 10'000;
    QTest::newRow("endless allocation")
        << "print('start');\nvar a = [];\nwhile (true) a.push('x'.repeat(100000) + a.length);"
        << 3000 << (qint64(64) << 20) << 2500;
}

void TestScriptHost::runaway_scripts_are_aborted() {
    QFETCH(QString, script);
    QFETCH(int, time_limit_ms);
    QFETCH(qint64, memory_limit);
    QFETCH(int, stopped_within_ms);
    host->set_limits(std::chrono::milliseconds(time_limit_ms), memory_limit);
    QVERIFY(host->CompileScriptText(script));
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(host->RunScript({}), -1);
    QVERIFY(clock.elapsed() < stopped_within_ms);
    QCOMPARE(out, "start");
    QCOMPARE(errors, (QStringList{"stderr Abort Script(0)\r\n", "0|Abort Script(0)"}));
    QVERIFY(!host->IsBusy());
    // The engine serves the next run.
    host->ResetRunState();
    QVERIFY(host->CompileScriptText("print('after');"));
    QCOMPARE(host->RunScript({}), 0);
    QCOMPARE(out, "startafter");
}

void TestScriptHost::waiting_for_the_user_does_not_count() {
    host->set_limits(400ms, qint64(1) << 30);
    host->OnStdout = [this](const QString& s) {
        out += s;
        // The user takes their time over a dialog the script opened.
        ScriptHost::UserWait wait(*host);
        QThread::msleep(800);
    };
    QVERIFY(host->CompileScriptText("print('a'); print('b');"));
    QCOMPARE(host->RunScript({}), 0);
    QCOMPARE(out, "ab");
    QVERIFY(errors.isEmpty());
}

QTEST_GUILESS_MAIN(TestScriptHost)
#include "test_script_host.moc"
