// What a paper script's output costs, in this process on the offscreen
// platform: a script prints N lines with println into one paper, and the
// time of the whole run is printed for N and 10 N lines. Output that takes
// time growing with the square of its lines shows as a ratio far above 10.
//
//   script-bench [N]     default: 2000
//
// Prints, never fails. Runs in a temporary program folder.

#include "main_timer.h"
#include "script_host.h"
#include "tfrmmain.h"
#include "tfrmpaper.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextEdit>

#include <cstdio>

namespace {

constexpr int max_lines = 100'000;

// Milliseconds of one run printing the lines into a new paper.
double run_ms(Tfrmmain& main, const QString& folder, int lines) {
    const QString path = folder + QStringLiteral("/print.dms");
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly))
        return -1;
    script.write(QStringLiteral("for (var i = 0; i < %1; i++) println('line ' + i + ' of the "
                                "output, with words to wrap');")
                     .arg(lines)
                     .toUtf8());
    script.close();
    Tfrmpaper* paper = main.create_text_paper();
    QElapsedTimer timer;
    timer.start();
    main.run_script_file(*paper, path, {}, ScriptRun::run);
    while (main.DMS1->IsBusy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int lines = argc > 1 ? qBound(1, atoi(argv[1]), max_lines / 10) : 2000;
    QTemporaryDir home;
    qputenv("QUILLOMATIC_HOME", home.path().toUtf8());
    Clock clock;
    Tfrmmain main(clock);
    main.main_timer->stop();
    const double small = run_ms(main, home.path(), lines);
    const double large = run_ms(main, home.path(), lines * 10);
    std::printf("%6d lines: %8.1f ms\n%6d lines: %8.1f ms\nratio: %.1f (10 when linear)\n", lines,
                small, lines * 10, large, small > 0 ? large / small : 0.0);
    return 0;
}
