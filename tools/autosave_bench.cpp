// Cost of the main timer's ticks with many papers, in this process on the
// offscreen platform. Creates N text papers of about 2 KB of formatted text,
// then prints
//   - the time of an autosave tick that writes every paper (all changed),
//   - the time of an autosave tick when nothing changed (best and median of
//     several), and how many paper files it rewrote (should be none),
//   - the time of an ordinary tick (no autosave due).
//
//   autosave-bench [N]     default: 500
//
// Prints, never fails. Runs in a temporary program folder.

#include "main_timer.h"
#include "offscreen_bench.h"
#include "tfrmmain.h"
#include "tfrmpaper.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextEdit>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

constexpr int max_papers = 10'000;
constexpr int repeats = 9;

void fill_note(QTextEdit& memo, int n) {
    QTextCursor cursor(memo.document());
    QTextCharFormat plain;
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat red;
    red.setForeground(QColor(200, 30, 30));
    for (int line = 0; line < 24; ++line) {
        cursor.insertText(QStringLiteral("Note %1, line %2: ").arg(n).arg(line), bold);
        cursor.insertText(QStringLiteral("things to do today, "), plain);
        cursor.insertText(QStringLiteral("会議の準備"), red);
        cursor.insertText(QStringLiteral(" and more to remember.\n"), plain);
    }
}

// Each paper file's inode and change time: a rewrite through a temporary file
// changes both.
std::map<QString, std::pair<ino_t, timespec>> file_states(const QString& folder) {
    std::map<QString, std::pair<ino_t, timespec>> states;
    for (const QString& name : QDir(folder).entryList(QDir::Files)) {
        struct stat s {};
        if (::stat(QFile::encodeName(QDir(folder).filePath(name)).constData(), &s) == 0)
            states[name] = {s.st_ino, s.st_mtim};
    }
    return states;
}

int changed_files(const std::map<QString, std::pair<ino_t, timespec>>& before,
                  const std::map<QString, std::pair<ino_t, timespec>>& after) {
    int changed = 0;
    for (const auto& [name, state] : after) {
        const auto old = before.find(name);
        if (old == before.end() || old->second.first != state.first ||
            old->second.second.tv_sec != state.second.tv_sec ||
            old->second.second.tv_nsec != state.second.tv_nsec)
            ++changed;
    }
    return changed;
}

double tick_ms(Tfrmmain& main, int autosave_ticks) {
    main.main_timer->autosave_ticks = autosave_ticks;
    QElapsedTimer timer;
    timer.start();
    main.main_timer->Timer1Timer();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    use_quiet_offscreen_platform();
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::clamp(QByteArray(argv[1]).toInt(), 1, max_papers) : 500;
    QTemporaryDir home;
    qputenv("QUILLOMATIC_HOME", home.path().toUtf8());

    Clock clock;
    Tfrmmain main(clock);
    main.main_timer->stop();
    main.settings_.ini_useautosave = true;
    main.settings_.ini_autosave_min = 1;
    for (int n = 0; n < count; ++n)
        fill_note(*main.create_text_paper()->memo1, n);
    const QString data = main.data_folder();
    const int due = 60;

    std::printf("%d papers\n", count);
    std::printf("autosave, every paper changed: %8.1f ms\n", tick_ms(main, due));

    const auto before = file_states(data);
    std::vector<double> unchanged;
    for (int r = 0; r < repeats; ++r)
        unchanged.push_back(tick_ms(main, due));
    std::sort(unchanged.begin(), unchanged.end());
    std::printf("autosave, nothing changed:     %8.1f ms best, %.1f ms median (%.3f ms a paper); "
                "%d of %zu files rewritten\n",
                unchanged.front(), unchanged[repeats / 2], unchanged[repeats / 2] / count,
                changed_files(before, file_states(data)), before.size());

    std::vector<double> plain;
    for (int r = 0; r < repeats; ++r)
        plain.push_back(tick_ms(main, 0));
    std::sort(plain.begin(), plain.end());
    std::printf("ordinary tick:                 %8.3f ms median\n", plain[repeats / 2]);
    main.close_query();
    return 0;
}
