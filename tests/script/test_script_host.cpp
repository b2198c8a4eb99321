/*
 * Drives a ScriptHost through its public calls and writes down every callback it fires. The tests
 * cover printed output, arguments, calling functions after a run, resetting globals, error
 * reports, compile-only behaviour, reading files, refusing work while busy, time and memory
 * limits, stopping, and tearing the host down. init builds a fresh host for each test and routes
 * OnStdout into out and out_events, and OnStderr and OnError into errors, so each test compares
 * those fields after a run. The run and call helpers start asynchronous work and spin the event
 * loop with QTest::qWaitFor until the completion callback fires, ending the whole binary after 30
 * seconds. Greeter and UiProbe are native objects that scripts reach by name.
 */
#include "script_host.h"
#include "tjeditor.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <optional>

using namespace std::chrono_literals;

// A native class scripts construct by name.
class Greeter : public QObject {
    Q_OBJECT
public:
    // Q_INVOKABLE constructor, so the meta-object registered in host_class_is_constructed_by_name
    // can build a Greeter when a script writes new Greeter().
    Q_INVOKABLE Greeter() = default;
    Q_INVOKABLE QString hello() const { return QStringLiteral("hello"); }
};

// A native object that touches the user-interface thread, as the paper
// object does.
class UiProbe : public QObject {
    Q_OBJECT
public:
    // Set by each test before the run; mark calls it with the text the script passed.
    std::function<void(const QString&)> marked;
    // Dereferenced without a check in mark, so a test must set it before any script calls
    // probe.mark.
    ScriptHost* host = nullptr;
    Q_INVOKABLE void mark(const QString& text) {
        // The work goes through host->on_ui rather than running directly, so marked runs wherever
        // the host runs user-interface work;
        // native_calls_run_on_the_user_interface_thread_in_order checks that this is the main
        // thread and keeps script order.
        host->on_ui([&] { marked(text); });
    }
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
    void the_user_interface_goes_on_while_a_script_runs();
    void a_stop_ends_only_the_running_script();
    void native_calls_run_on_the_user_interface_thread_in_order();
    void ending_the_host_ends_a_running_script_data();
    void ending_the_host_ends_a_running_script();

private:
    // Makes the probe the script global "probe".
    void register_probe(UiProbe& probe);
    // Runs the current program and waits for its end.
    ScriptEnd run(const QStringList& arguments);
    // Calls a function of the last run and waits for its value; nothing when
    // the call failed.
    std::optional<QString> call(const QString& name, const QStringList& arguments);

    // Recreated by init for every test, so registered classes, limits and globals never leak
    // between tests; ending_the_host_ends_a_running_script resets it in the middle of a run.
    std::unique_ptr<ScriptHost> host;
    // All stdout text joined; out_events keeps each OnStdout call apart, so a test can tell no
    // event from an event carrying empty text.
    QString out;
    QStringList out_events;
    QStringList errors; // "stderr" and "line|message" entries in order
};

// Qt Test calls init before every test function, so each one starts with empty records and
// handlers bound to the new host.
void TestScriptHost::init() {
    host = std::make_unique<ScriptHost>();
    out.clear();
    out_events.clear();
    errors.clear();
    host->OnStdout = [this](const QString& s) {
        out += s;
        out_events.append(s);
    };
    // The "stderr " prefix keeps stream text apart from OnError entries, which take the form
    // "line|message"; error tests expect both, stream first.
    host->OnStderr = [this](const QString& s) { errors.append("stderr " + s); };
    host->OnError = [this](int line, const QString& msg) {
        errors.append(QString::number(line) + "|" + msg);
    };
}

void TestScriptHost::register_probe(UiProbe& probe) {
    host->RegisterHostClass("probe", [&probe](QJSEngine& engine) {
        // CppOwnership stops the engine's garbage collector from deleting the probe, which lives
        // on the test function's stack.
        QJSEngine::setObjectOwnership(&probe, QJSEngine::CppOwnership);
        return engine.newQObject(&probe);
    });
}

ScriptEnd TestScriptHost::run(const QStringList& arguments) {
    // Stays empty until RunScript's completion callback assigns it; qWaitFor spins the event loop
    // so a completion posted from another thread can arrive.
    std::optional<ScriptEnd> end;
    // RunScript answers false when it refuses the run, as it does while busy; qFatal ends the
    // whole test binary, because a refused run leaves nothing to wait for.
    if (!host->RunScript(arguments, [&end](ScriptEnd how) { end = how; }))
        qFatal("the engine is busy");
    if (!QTest::qWaitFor([&end] { return end.has_value(); }, 30'000))
        qFatal("the run does not end");
    return *end;
}

std::optional<QString> TestScriptHost::call(const QString& name, const QStringList& arguments) {
    // The outer optional is empty until the callback fires, and the inner one is empty when the
    // call ended other than done; calling the unknown "thrice" sets the outer and leaves the inner
    // empty.
    std::optional<std::optional<QString>> value;
    host->CallScriptFunction(name, arguments, [&value](ScriptEnd end, const QString& result) {
        value = end == ScriptEnd::done ? std::optional<QString>(result) : std::nullopt;
    });
    if (!QTest::qWaitFor([&value] { return value.has_value(); }, 30'000))
        qFatal("the call does not end");
    return *value;
}

void TestScriptHost::output_events_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("printed");
    // print joins its arguments with nothing between; println and writeln end each argument with
    // CR LF; write turns any value into text; calls without arguments must fire no event at all.
    QTest::newRow("two prints") << "print('a'); print('b');"
                                << "ab";
    QTest::newRow("println ends each argument") << "println('a', 'b');"
                                                << "a\r\nb\r\n";
    QTest::newRow("writeln as println") << "writeln(1);"
                                        << "1\r\n";
    QTest::newRow("write passes texts of any value") << "write(1, true, null);"
                                                     << "1truenull";
    QTest::newRow("no argument, no event") << "print(); writeln();" << QString();
}

void TestScriptHost::output_events() {
    QFETCH(QString, script);
    QFETCH(QString, printed);
    QVERIFY(host->CompileScriptText(script));
    QCOMPARE(run({}), ScriptEnd::done);
    QCOMPARE(out, printed);
    // An event that carries empty text would fail the "no argument, no event" row even though out
    // stays empty.
    QCOMPARE(out_events.isEmpty(), printed.isEmpty());
    QVERIFY(errors.isEmpty());
}

void TestScriptHost::arguments_reach_the_script_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("printed");
    // With no arguments, arguments.length is 0 and arguments[0] is undefined; a single string
    // containing a space stays one argument and is not split.
    QTest::newRow("none") << QStringList{} << "0:undefined";
    QTest::newRow("button") << QStringList{"-button"} << "1:-button";
    QTest::newRow("configure is one text with a space")
        << QStringList{"-button -configure"} << "1:-button -configure";
}

void TestScriptHost::arguments_reach_the_script() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, printed);
    QVERIFY(host->CompileScriptText("print(arguments.length + ':' + arguments[0]);"));
    run(arguments);
    QCOMPARE(out, printed);
}

void TestScriptHost::functions_of_the_last_run_can_be_called() {
    // The function is defined only by running the program; call then reaches it among that run's
    // globals.
    QVERIFY(host->CompileScriptText("function twice(s) { return s + s; }"));
    run({});
    QCOMPARE(call("twice", {"ab"}), "abab");
    QCOMPARE(call("thrice", {"ab"}), std::nullopt);
    // After ResetRunState the run's globals are gone, so the same call fails, and a failed call
    // reports nothing through OnError or OnStderr.
    host->ResetRunState();
    QCOMPARE(call("twice", {"ab"}), std::nullopt);
    QVERIFY(errors.isEmpty());
}

void TestScriptHost::reset_forgets_the_globals_of_the_run() {
    // The library and the language come back as they were.
    QVERIFY(host->CompileScriptText("var declared = 5; implicit = 6; function f() {}\n"
                                    "print = null; Function = null; Math = 1;"));
    // The first run overwrites print, Function and Math and leaves two user globals and a function
    // behind.
    run({});
    // Compiled before the next run resets: still nothing runs.
    QVERIFY(host->CompileScriptText(
        "print(typeof declared, typeof implicit, typeof f, typeof Strings, typeof Math);"));
    QCOMPARE(out, QString());
    // This run starts from fresh globals: the user names read undefined, Strings is a function and
    // Math an object again, and print works although the previous run set it to null.
    run({});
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
    // process collects post blocks case-insensitively, puts title and body into a two-field
    // Strings, and adds its commaText to the result; text joins rows with CR LF.
    QVERIFY(host->CompileScriptText(parser));
    run({});
    // Three posts: the first gives "Shop list",milk (quoted for its space); the second, written in
    // upper case, has no title, so it gives an empty field and "a,b" quoted for its comma; the
    // third has a title holding a quote, which is doubled, and an empty body.
    QCOMPARE(call("process", {"<post><title>Shop list</title><body>milk</body></post>\n"
                              "<POST><body>a,b</body></POST><post><title>x\"y</title></post>"}),
             "\"Shop list\",milk\r\n,\"a,b\"\r\n\"x\"\"y\",\r\n");
    QVERIFY(errors.isEmpty());
}

void TestScriptHost::errors_are_reported_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("compiles");
    QTest::addColumn<QStringList>("reported");
    // Every row expects the message twice: on stderr with a CR LF, then through OnError prefixed
    // with its line.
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
    // return at the top level passes CompileScriptText yet is reported as a syntax error when the
    // run starts.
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
    // Evaluating to an Error object is only a value: nothing is thrown, so nothing is reported.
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
    // The editor's user-interface work goes through the host, as it does for papers in the
    // program.
    memo->on_ui = [this](const std::function<void()>& work) { return host->on_ui(work); };
    // Every new Memo() in a script yields the same editor's constructor result.
    host->RegisterHostClass("Memo", [memo](QJSEngine&) { return memo->constructor(); });
    QCOMPARE(host->CompileScriptText(script), compiles);
    if (compiles)
        run({});
    QCOMPARE(errors, reported);
}

void TestScriptHost::compiling_runs_nothing() {
    QVERIFY(host->CompileScriptText("print('ran');"));
    // Text that closes and reopens a function around its own code must still be rejected as a
    // whole; out stays empty, so neither text ran.
    QVERIFY(!host->CompileScriptText("print('ran');\n}); print('broke out'); (function() {"));
    QCOMPARE(out, QString());
    // A failed compilation leaves no program to run.
    QCOMPARE(run({}), ScriptEnd::failed);
    QCOMPARE(out, QString());
}

void TestScriptHost::a_file_compiles_with_its_lines() {
    QTemporaryDir dir;
    const QString path = dir.filePath("s.dms");
    // A missing file makes compilation fail without reporting any error.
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
    // big is exactly 16 << 20 = 16,777,216 bytes; the loop writes it as it is, which compiles,
    // then one byte longer, which does not.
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
    // The script prints the bytes from its own text and then prints the first line of list.txt,
    // which holds the same bytes, so out must be the expected text twice: script files and
    // Strings.loadFromFile are both read by the language setting.
    script.write("print('" + bytes + "');\nvar s = new Strings();\ns.loadFromFile('" +
                 QFile::encodeName(dir.filePath("list.txt")) + "');\nprint(s[0]);");
    script.close();
    QFile list(dir.filePath("list.txt"));
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write(bytes + "\r\n");
    list.close();
    // Set before compiling, because the file is decoded when CompileScriptFile reads it.
    host->set_text_language(language);
    QVERIFY(host->CompileScriptFile(script.fileName()));
    run({});
    QCOMPARE(out, text + text);
}

void TestScriptHost::busy_engine_compiles_nothing() {
    QList<bool> seen;
    // Runs during the script's print, the only stdout event, so seen gets exactly three entries:
    // busy, and then both the compile and the run refused.
    host->OnStdout = [this, &seen](const QString&) {
        seen << host->IsBusy() << host->CompileScriptText("1") << host->RunScript({});
    };
    QVERIFY(host->CompileScriptText("print('x');"));
    QVERIFY(!host->IsBusy());
    run({});
    QCOMPARE(seen, (QList<bool>{true, false, false}));
    QVERIFY(!host->IsBusy());
}

void TestScriptHost::host_class_is_constructed_by_name() {
    // Registered by meta-object, not by factory, so each run constructs a new Greeter; two runs
    // printing "hello" show that the registration outlives a run.
    host->RegisterHostClass("Greeter", Greeter::staticMetaObject);
    QVERIFY(host->CompileScriptText("print(new Greeter().hello());"));
    run({});
    run({});
    QCOMPARE(out, "hellohello");
}

void TestScriptHost::runaway_scripts_are_aborted_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("time_limit_ms");
    QTest::addColumn<qint64>("memory_limit");
    // Before the time limit, only the memory limit can have stopped it.
    QTest::addColumn<int>("stopped_within_ms");
    QTest::addColumn<ScriptEnd>("end");
    // The loop's 10 s bound is loose and only checks that it ends; the allocation row has a 3 s
    // time limit and a 64 MiB memory limit, and each push adds a string of about 100,000
    // characters, so ending within 2.5 s must come from the memory limit.
    QTest::newRow("endless loop") << "print('start');\nwhile (true) {}" << 300 << (qint64(1) << 30)
                                  << 10'000 << ScriptEnd::time_limit;
    QTest::newRow("endless allocation")
        << "print('start');\nvar a = [];\nwhile (true) a.push('x'.repeat(100000) + a.length);"
        << 3000 << (qint64(64) << 20) << 2500 << ScriptEnd::memory_limit;
}

void TestScriptHost::runaway_scripts_are_aborted() {
    QFETCH(QString, script);
    QFETCH(int, time_limit_ms);
    QFETCH(qint64, memory_limit);
    QFETCH(int, stopped_within_ms);
    QFETCH(ScriptEnd, end);
    host->set_limits(std::chrono::milliseconds(time_limit_ms), memory_limit);
    QVERIFY(host->CompileScriptText(script));
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(run({}), end);
    QVERIFY(clock.elapsed() < stopped_within_ms);
    QCOMPARE(out, "start");
    QCOMPARE(errors, (QStringList{"stderr Abort Script(0)\r\n", "0|Abort Script(0)"}));
    QVERIFY(!host->IsBusy());
    // The engine serves the next run.
    host->ResetRunState();
    QVERIFY(host->CompileScriptText("print('after');"));
    QCOMPARE(run({}), ScriptEnd::done);
    QCOMPARE(out, "startafter");
}

void TestScriptHost::waiting_for_the_user_does_not_count() {
    // A 400 ms limit against two marks that each sleep 800 ms: without the pause the script would
    // be aborted long before its 1600 ms of waiting ended.
    host->set_limits(400ms, qint64(1) << 30);
    UiProbe probe;
    probe.host = host.get();
    probe.marked = [this](const QString& text) {
        out += text;
        // The user takes their time over a dialog the script opened.
        ScriptHost::UserWait wait(*host);
        QThread::msleep(800);
    };
    register_probe(probe);
    QVERIFY(host->CompileScriptText("probe.mark('a'); probe.mark('b');"));
    QCOMPARE(run({}), ScriptEnd::done);
    QCOMPARE(out, "ab");
    QVERIFY(errors.isEmpty());
}

void TestScriptHost::the_user_interface_goes_on_while_a_script_runs() {
    QVERIFY(host->CompileScriptText("print('start');\nwhile (true) {}"));
    std::optional<ScriptEnd> end;
    // RunScript returns at once while the script loops; the timer ticks on this thread, showing
    // that its event loop goes on turning.
    QVERIFY(host->RunScript({}, [&end](ScriptEnd how) { end = how; }));
    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, this, [&ticks] { ++ticks; });
    timer.start(10);
    QTRY_VERIFY(ticks >= 10);
    QVERIFY(host->IsBusy());
    QVERIFY(!end);
    // stop_script ends the loop with stopped_by_user and the same abort report that the limits
    // give.
    host->stop_script();
    QTRY_VERIFY(end.has_value());
    QCOMPARE(*end, ScriptEnd::stopped_by_user);
    QCOMPARE(out, "start");
    QCOMPARE(errors, (QStringList{"stderr Abort Script(0)\r\n", "0|Abort Script(0)"}));
}

void TestScriptHost::a_stop_ends_only_the_running_script() {
    // A stop with nothing running leaves no mark, so the next run completes as usual.
    host->stop_script();
    QVERIFY(host->CompileScriptText("print('ran');"));
    QCOMPARE(run({}), ScriptEnd::done);
    QCOMPARE(out, "ran");
    QVERIFY(errors.isEmpty());
}

void TestScriptHost::native_calls_run_on_the_user_interface_thread_in_order() {
    UiProbe probe;
    probe.host = host.get();
    QStringList seen;
    // Adds " elsewhere" to an entry when called off the application's main thread, so the final
    // comparison also checks the thread of every call.
    const auto note = [&seen](const QString& text) {
        seen << text + (QThread::currentThread() == QCoreApplication::instance()->thread()
                            ? ""
                            : " elsewhere");
    };
    probe.marked = note;
    host->OnStdout = note;
    register_probe(probe);
    QVERIFY(host->CompileScriptText(
        "print('a'); print('b'); probe.mark('c'); print('d'); probe.mark('e');"));
    QCOMPARE(run({}), ScriptEnd::done);
    // Printed text may come in one piece, but before what follows it.
    QCOMPARE(seen.join('|').replace("a|b", "ab"), "ab|c|d|e");
}

void TestScriptHost::ending_the_host_ends_a_running_script_data() {
    QTest::addColumn<QString>("script");
    QTest::newRow("computing") << "while (true) {}";
    // Its call waits for a user-interface thread that is busy ending it.
    QTest::newRow("waiting for the user interface") << "print('x'); while (true) {}";
}

void TestScriptHost::ending_the_host_ends_a_running_script() {
    QFETCH(QString, script);
    QVERIFY(host->CompileScriptText(script));
    QVERIFY(host->RunScript({}));
    // Gives the script time to start; msleep turns no event loop, so in the second row the print's
    // trip to the user-interface thread is still pending when the host is destroyed.
    QThread::msleep(100);
    QElapsedTimer clock;
    clock.start();
    host.reset();
    // Destroying the host must end the running script and return within 2 s; the message shows the
    // time actually taken.
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
}

// A core application without widgets is enough; qWaitFor and QTRY_VERIFY spin its event loop.
QTEST_GUILESS_MAIN(TestScriptHost)
#include "test_script_host.moc"
