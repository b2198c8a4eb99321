// How long the user interface stops answering while a paper script loops and
// while the online server accepts a request and never answers, in this
// process on the offscreen platform. A timer of the user-interface thread
// ticks every 10 ms; for each case the longest time between two ticks is
// printed. The program's promise is below 1000 ms.
//
//   ui-stall-bench [seconds]     each case runs so long; default 5
//
// Prints, never fails. Runs in a temporary program folder.

#include "main_timer.h"
#include "message_box.h"
#include "online_exchange.h"
#include "script_host.h"
#include "tfrmmain.h"
#include "tfrmpaper.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

constexpr int tick_ms = 10;

// The longest gap between two ticks while the event loop runs for the time.
double longest_gap_ms(int seconds) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = qMax(longest, now - last);
        last = now;
    });
    ticks.start(tick_ms);
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    return longest / 1e6;
}

void print_figure(const char* what, double ms) {
    std::printf("  %-44s %8.1f ms\n", what, ms);
}

// The longest gap while a paper runs the script, which is then stopped.
double script_stall(Tfrmmain& main, const QString& folder, const QByteArray& code, int seconds) {
    const QString path = folder + QStringLiteral("/loop.dms");
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly) || script.write(code) != code.size())
        return -1;
    script.close();
    Tfrmpaper* paper = main.create_text_paper();
    main.run_script_file(*paper, path, {}, ScriptRun::run);
    const double gap = longest_gap_ms(seconds);
    main.stop_script(*paper);
    while (main.DMS1->IsBusy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return gap;
}

// The longest gap while "submit data" waits for a server that takes the
// connection and never answers; the command is then cancelled.
double request_stall(Tfrmmain& main, int seconds) {
    QTcpServer silent;
    silent.listen(QHostAddress::LocalHost);
    // The system still takes connections into its queue: they are accepted
    // by nobody, and answered by nobody.
    silent.pauseAccepting();
    main.settings_.ini_online_url =
        QStringLiteral("http://127.0.0.1:%1/quillomatic2").arg(silent.serverPort());
    OnlineExchange exchange(main, OnlineExchange::script_parser(*main.DMS1));
    MessageBoxes::set_next_answer(QMessageBox::Yes);
    exchange.submit_data();
    const double gap = longest_gap_ms(seconds);
    exchange.cancel();
    while (exchange.busy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return gap;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? qBound(1, atoi(argv[1]), 600) : 5;
    QTemporaryDir home;
    qputenv("QUILLOMATIC_HOME", home.path().toUtf8());
    Clock clock;
    Tfrmmain main(clock);
    main.main_timer->stop();

    std::printf("longest stall of the user interface, %d s each (goal: below 1000 ms)\n", seconds);
    print_figure("script computing: while (true) {}",
                 script_stall(main, home.path(), "while (true) {}", seconds));
    print_figure("script printing in a loop",
                 script_stall(main, home.path(), "while (true) print('x');", seconds));
    print_figure("script printing lines in a loop",
                 script_stall(main, home.path(), "while (true) println('a line');", seconds));
    print_figure("script changing its paper in a loop",
                 script_stall(main, home.path(),
                              "var m = new Memo(), i = 0; while (true) m.title = 't' + i++;",
                              seconds));
    print_figure("request to a server that never answers", request_stall(main, seconds));
    return 0;
}
