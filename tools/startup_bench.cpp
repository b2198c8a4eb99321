// Start-up figures as a user sees them. For each N, writes N paper files of
// about 2 KB of formatted text at 300 x 300 and an ini.ini with their stacking
// lists, starts the program on an X display and prints
//   - the time until every paper window is mapped (watched on the X server),
//   - the time until a later start gets its answer (loading is over and the
//     event loop runs),
//   - the time until the program is idle (no CPU time used for 300 ms), the
//     CPU time it used until then (less disturbed by other work on the
//     machine than the times) and its resident memory then,
//   - the time from SIGTERM until the process is gone (every file written),
// each also per paper, so that growth faster than linear shows. Then, for each
// size, the same for one large paper:
//   --line        a single line without a place to break it, and the time a
//                 later start takes to forward such a line as a new paper (at
//                 most 127 KiB: the longest argument Linux passes);
//   --paragraph   a single paragraph of words;
//   --paragraphs  paragraphs of about 60 characters each.
//
//   startup-bench [N...] [--line KiB...] [--paragraph KiB...] [--paragraphs KiB...]
//   default: 100 500 1000 2000 --line 128 512 1024
//
// Needs DISPLAY: run it under `xvfb-run -a` or on ../shared/tools/desktop.
// Use a display of its own: every window mapped there is counted. The program
// is the one built beside the benchmark, or $STARTUP_BENCH_PROGRAM to compare
// builds.

#include "comma_text.h"
#include "date_time.h"
#include "paper_file.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <poll.h>
#include <unistd.h>

namespace {

constexpr int max_papers = 10'000;
constexpr int max_line_kib = 64 * 1024;
constexpr qsizetype max_argument = 127 * 1024;
constexpr int paper_size = 300;
constexpr qint64 give_up_ms = 600'000;

// About 2 KB of text in a few formats, as a real note might hold.
void fill_note(QTextDocument& body, int n) {
    QTextCursor cursor(&body);
    QTextCharFormat plain;
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat red;
    red.setForeground(QColor(200, 30, 30));
    red.setFontItalic(true);
    for (int line = 0; line < 24; ++line) {
        cursor.insertText(QStringLiteral("Note %1, line %2: ").arg(n).arg(line), bold);
        cursor.insertText(QStringLiteral("things to do today, "), plain);
        cursor.insertText(QStringLiteral("会議の準備"), red);
        cursor.insertText(QStringLiteral(" and more to remember.\n"), plain);
    }
}

// The paper files and an ini.ini whose stacking lists name every paper, the
// most recently activated first, as a program that ran for a while leaves it.
bool write_papers(const QString& folder, int count,
                  const std::function<void(QTextDocument&, int)>& fill) {
    QStringList ids;
    for (int n = 0; n < count; ++n) {
        PaperRecord record;
        record.created = 46003.25 + n / 86400.0;
        record.left = 20 + (n * 37) % 900;
        record.top = 20 + (n * 53) % 450;
        record.width = paper_size;
        record.height = paper_size;
        QTextDocument body;
        fill(body, n);
        const QString id = paper_id_of_day_count(record.created);
        if (!save_paper_file(id, paper_file_bytes(record, body, {}), folder + "/data", folder)
                 .isEmpty())
            return false;
        ids.prepend(id);
    }
    QFile ini(folder + "/ini.ini");
    const QByteArray text = "[setting]\nisFirstrun=1\nzorder=" + write_comma_text(ids).toUtf8() +
                            "\nzorder2=" + write_comma_text(ids).toUtf8() + "\n";
    return ini.open(QIODevice::WriteOnly) && ini.write(text) == text.size() && ini.flush();
}

QProcess* start(const QString& folder, const QStringList& arguments) {
    auto* process = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUILLOMATIC_HOME", folder);
    env.insert("QT_QPA_PLATFORM", "xcb");
    process->setProcessEnvironment(env);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start(qEnvironmentVariable("STARTUP_BENCH_PROGRAM", QUILLOMATIC_BINARY), arguments);
    process->waitForStarted();
    return process;
}

// Counts the windows mapped on the X screen from now on: top-level windows of
// the program without a window manager, their frames with one. Pop-ups and
// tool tips (override-redirect) do not count.
class MapCounter {
public:
    MapCounter() : connection_(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(connection_))
            return;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
    }
    ~MapCounter() { xcb_disconnect(connection_); }
    MapCounter(const MapCounter&) = delete;
    MapCounter& operator=(const MapCounter&) = delete;

    bool ok() const { return !xcb_connection_has_error(connection_); }

    // Waits at most timeout_ms for more map events; returns the count so far.
    int wait(int timeout_ms) {
        if (!take_events()) {
            pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
            ::poll(&fd, 1, timeout_ms);
            take_events();
        }
        return mapped_;
    }

private:
    bool take_events() {
        bool any = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            any = true;
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY &&
                !reinterpret_cast<xcb_map_notify_event_t*>(event)->override_redirect)
                ++mapped_;
            std::free(event);
        }
        return any;
    }

    xcb_connection_t* connection_;
    int mapped_ = 0;
};

// User plus system CPU time of a process, in clock ticks.
long long cpu_ticks(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // Fields after the command name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return fields[11].toLongLong() + fields[12].toLongLong();
}

long resident_kb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// Waits until the process has used no CPU time for 300 ms; returns when its
// last busy moment was, on the timer's clock.
qint64 wait_until_idle(qint64 pid, const QElapsedTimer& timer) {
    long long last = cpu_ticks(pid);
    qint64 busy_until = timer.elapsed();
    while (timer.elapsed() - busy_until < 300 && timer.elapsed() < give_up_ms) {
        QThread::msleep(50);
        const long long now = cpu_ticks(pid);
        if (now != last) {
            last = now;
            busy_until = timer.elapsed();
        }
    }
    return busy_until;
}

struct Figures {
    qint64 mapped_ms = -1;
    qint64 ready_ms = -1;
    qint64 idle_ms = -1;
    qint64 cpu_ms = -1;
    long resident_kb = -1;
    bool ended = false;  // within 120 s of SIGTERM
    qint64 exit_ms = -1; // from SIGTERM until the process is gone
};

// Starts the program on the folder and waits until it shows `windows` windows,
// answers a later start and is idle; then runs `then` on the idle instance
// and ends it.
Figures run_program(
    const QString& folder, int windows, const std::function<void()>& then = [] {}) {
    MapCounter maps;
    QElapsedTimer timer;
    timer.start();
    QProcess* instance = start(folder, {});
    // The later start keeps trying until the instance listens, and gets its
    // answer once the papers are loaded and the event loop runs.
    QThread::msleep(50);
    QProcess* later = start(folder, {QStringLiteral("ready?")});

    Figures figures;
    while ((figures.mapped_ms < 0 || figures.ready_ms < 0) && timer.elapsed() < give_up_ms &&
           instance->state() != QProcess::NotRunning) {
        if (figures.mapped_ms < 0 && maps.wait(20) >= windows)
            figures.mapped_ms = timer.elapsed();
        if (figures.ready_ms < 0 && later->waitForFinished(figures.mapped_ms < 0 ? 0 : 20))
            figures.ready_ms = timer.elapsed();
    }
    if (figures.ready_ms >= 0) {
        figures.idle_ms = wait_until_idle(instance->processId(), timer);
        figures.cpu_ms = cpu_ticks(instance->processId()) * 1000 / ::sysconf(_SC_CLK_TCK);
        figures.resident_kb = resident_kb(instance->processId());
        then();
    }

    QElapsedTimer ending;
    ending.start();
    ::kill(static_cast<pid_t>(instance->processId()), SIGTERM);
    figures.ended = instance->waitForFinished(120'000);
    if (figures.ended)
        figures.exit_ms = ending.elapsed();
    delete later;
    delete instance;
    return figures;
}

void print_figure(const char* what, qint64 ms, int count) {
    if (ms < 0) {
        std::printf("  %-28s not within %lld s\n", what, static_cast<long long>(give_up_ms / 1000));
        return;
    }
    std::printf("  %-28s %7lld ms", what, static_cast<long long>(ms));
    if (count > 1)
        std::printf("  %6.2f ms per paper", double(ms) / count);
    std::printf("\n");
}

void print_figures(const Figures& figures, int count) {
    print_figure("all windows mapped after", figures.mapped_ms, count);
    print_figure("later start answered after", figures.ready_ms, count);
    print_figure("idle after", figures.idle_ms, count);
    print_figure("CPU time used until then", figures.cpu_ms, count);
    if (figures.resident_kb >= 0) {
        std::printf("  %-28s %7.1f MB", "resident memory when idle", figures.resident_kb / 1024.0);
        if (count > 1)
            std::printf("  %6.1f KB per paper", double(figures.resident_kb) / count);
        std::printf("\n");
    }
    if (figures.ended)
        print_figure("ended after SIGTERM in", figures.exit_ms, count);
    else
        std::printf("  the program did not end within 120 s of SIGTERM\n");
    std::fflush(stdout);
}

void measure_papers(int count) {
    QTemporaryDir folder;
    if (!write_papers(folder.path(), count, fill_note)) {
        std::printf("%d papers: could not write the paper files\n", count);
        return;
    }
    std::printf("%d papers:\n", count);
    print_figures(run_program(folder.path(), count), count);
}

// About `kib` KiB of words, with a paragraph break every `paragraph_length`
// characters (never, when 0).
QString words(int kib, int paragraph_length) {
    static const QString word = QStringLiteral("notes ");
    QString text;
    const qsizetype size = qsizetype(kib) * 1024;
    text.reserve(size);
    while (text.size() < size) {
        text += word;
        if (paragraph_length > 0 && text.size() % paragraph_length < word.size())
            text += QLatin1Char('\n');
    }
    return text;
}

void measure_large_paper(int kib, const QString& text, const char* what) {
    QTemporaryDir folder;
    auto fill = [&text](QTextDocument& body, int) { body.setPlainText(text); };
    if (!write_papers(folder.path(), 1, fill)) {
        std::printf("a paper of %d KiB: could not write the paper file\n", kib);
        return;
    }
    // A text too long for a paper is left in its file and reported.
    const QString too_long = text_too_long(text);
    std::printf("one paper holding %s of %d KiB%s:\n", what, kib,
                too_long.isEmpty() ? "" : " (not shown: too long)");
    print_figures(run_program(folder.path(), too_long.isEmpty() ? 1 : 0), 1);
}

void measure_long_line(int kib) {
    const QString line(qsizetype(kib) * 1024, QLatin1Char('x'));
    QTemporaryDir folder;
    auto fill = [&line](QTextDocument& body, int) { body.setPlainText(line); };
    if (!write_papers(folder.path(), 1, fill)) {
        std::printf("a paper of %d KiB: could not write the paper file\n", kib);
        return;
    }
    qint64 forward_ms = -1;
    const QString forwarded = line.left(max_argument);
    auto forward = [&] {
        QElapsedTimer timer;
        timer.start();
        QProcess* later = start(folder.path(), {QStringLiteral("/n"), forwarded});
        if (later->waitForFinished(give_up_ms))
            forward_ms = timer.elapsed();
        delete later;
    };
    const Figures figures = run_program(folder.path(), 1, forward);
    std::printf("one paper holding an unbroken line of %d KiB:\n", kib);
    print_figures(figures, 1);
    const QByteArray what = QStringLiteral("forwarded as a new paper (%1 KiB) in")
                                .arg(forwarded.size() / 1024)
                                .toUtf8();
    print_figure(what.constData(), forward_ms, 1);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "startup-bench: needs an X display: run it under xvfb-run -a\n");
        return 2;
    }
    // The benchmark itself only writes files; the program shows the windows.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Sizes in KiB for each kind of large paper, after its option.
    QList<int> counts;
    QMap<QString, QList<int>> sizes;
    QString kind;
    for (const QString& arg : app.arguments().mid(1)) {
        if (arg == QLatin1String("--line") || arg == QLatin1String("--paragraph") ||
            arg == QLatin1String("--paragraphs")) {
            kind = arg;
            sizes[kind];
            continue;
        }
        bool ok = false;
        const int value = arg.toInt(&ok);
        const int most = kind.isEmpty() ? max_papers : max_line_kib;
        if (!ok || value < 1 || value > most) {
            std::fprintf(stderr, "startup-bench: %s go from 1 to %d\n",
                         kind.isEmpty() ? "paper counts" : "sizes in KiB", most);
            return 2;
        }
        (kind.isEmpty() ? counts : sizes[kind]).append(value);
    }
    if (app.arguments().size() == 1) {
        counts = {100, 500, 1000, 2000};
        sizes[QStringLiteral("--line")] = {128, 512, 1024};
    }
    if (!MapCounter().ok()) {
        std::fprintf(stderr, "startup-bench: cannot connect to the X display\n");
        return 2;
    }
    for (int count : counts)
        measure_papers(count);
    for (int kib : sizes.value(QStringLiteral("--line")))
        measure_long_line(kib);
    for (int kib : sizes.value(QStringLiteral("--paragraph")))
        measure_large_paper(kib, words(kib, 0), "a paragraph of words");
    for (int kib : sizes.value(QStringLiteral("--paragraphs")))
        measure_large_paper(kib, words(kib, 60), "short paragraphs");
    return 0;
}
