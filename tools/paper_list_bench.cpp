// How the paper list copes with many papers, in this process on the offscreen
// platform. Creates N text papers of about 2 KB each, then prints
//   - the time the paper list takes to open the first time (every paper's
//     search text made) and when it opens again,
//   - the time of each keystroke typing a few searches, letter by letter,
//     and of deleting them again (the worst and the median),
//   - the time the tray menu takes to open with its "Papers" list.
//
//   paper-list-bench [N]     default: 5000
//
// Each figure is the time on the clock and, in brackets, the processor time
// of this process: on a busy machine the two differ widely.
//
// Prints, never fails. Runs in a temporary program folder.

#include "offscreen_bench.h"
#include "paper_finder.h"
#include "tfrmmain.h"
#include "tfrmpaper.h"
#include "tray_menu.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr int max_papers = 20'000;
constexpr int note_bytes = 2000;

const QStringList vocabulary{
    "meeting", "call",   "Anna",    "buy",     "milk",   "bread",   "project", "deadline",
    "Café",    "crème",  "invoice", "dentist", "monday", "tuesday", "garden",  "water",
    "plants",  "report", "draft",   "review",  "budget", "ticket",  "train",   "Zürich",
    "会議",    "準備",   "holiday", "photos",  "book",   "chapter", "idea",    "remember"};

QString note_text(int n, QRandomGenerator& random) {
    QString text = QStringLiteral("Note %1\n").arg(n);
    while (text.size() < note_bytes) {
        text += vocabulary[random.bounded(int(vocabulary.size()))];
        text += random.bounded(12) == 0 ? u'\n' : u' ';
    }
    return text;
}

// Clock and processor time, in milliseconds, of what runs between its making
// and the call.
class Span {
public:
    Span() : cpu_(cpu_ms()) { timer_.start(); }
    std::pair<double, double> ms() const { return {timer_.nsecsElapsed() / 1e6, cpu_ms() - cpu_}; }

private:
    static double cpu_ms() {
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
    }
    QElapsedTimer timer_;
    double cpu_;
};

using Times = std::pair<double, double>;

// Lets the window lay out and paint what changed.
void settle() {
    QApplication::processEvents();
    QApplication::processEvents();
}

Times open_ms(Tfrmmain& main) {
    const Span span;
    main.show_paper_list();
    settle();
    return span.ms();
}

Times key_ms(QWidget* target, int key, const QString& text) {
    const Span span;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
    settle();
    return span.ms();
}

// The worst and the median, by the clock.
std::pair<Times, Times> figures(std::vector<Times> times) {
    std::sort(times.begin(), times.end());
    return {times.back(), times[times.size() / 2]};
}

QByteArray shown(Times times) {
    return QByteArray::number(times.first, 'f', 1) + " ms (" +
           QByteArray::number(times.second, 'f', 1) + ")";
}

// Types the search letter by letter, then deletes it; the times of each key.
void type_search(PaperListWindow& list, const QString& search) {
    std::vector<Times> typing;
    std::vector<Times> deleting;
    for (const QChar letter : search)
        typing.push_back(key_ms(list.search, letter.toUpper().unicode(), QString(letter)));
    const int found = list.model->rowCount();
    for (qsizetype i = 0; i < search.size(); ++i)
        deleting.push_back(key_ms(list.search, Qt::Key_Backspace, QString()));
    const auto [typed_worst, typed_median] = figures(typing);
    const auto [deleted_worst, deleted_median] = figures(deleting);
    std::printf("  %-16s %5d found; a key typed: %s worst, %s median; deleted: %s worst, %s "
                "median\n",
                qPrintable('"' + search + '"'), found, shown(typed_worst).constData(),
                shown(typed_median).constData(), shown(deleted_worst).constData(),
                shown(deleted_median).constData());
}

} // namespace

int main(int argc, char** argv) {
    use_quiet_offscreen_platform();
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::clamp(QByteArray(argv[1]).toInt(), 1, max_papers) : 5000;
    QTemporaryDir home;
    qputenv("QUILLOMATIC_HOME", home.path().toUtf8());

    Clock clock;
    Tfrmmain main(clock);
    QRandomGenerator random(26);
    qint64 characters = 0;
    for (int n = 0; n < count; ++n) {
        const QString text = note_text(n, random);
        characters += text.size();
        main.create_text_paper()->set_plain_text(text);
    }
    settle();
    std::printf("%d papers, %.0f characters each on average\n", count, double(characters) / count);

    std::printf("paper list opens, first time: %s\n", shown(open_ms(main)).constData());
    PaperListWindow* list = main.finder().list_window();
    list->close();
    settle();
    std::printf("paper list opens again:       %s\n", shown(open_ms(main)).constData());
    list = main.finder().list_window();

    std::printf("searches, letter by letter:\n");
    for (const QString& search :
         {QStringLiteral("meeting"), QStringLiteral("cafe creme"), QStringLiteral("note 4711"),
          QStringLiteral("zurich budget"), QStringLiteral("nowhere")})
        type_search(*list, search);

    TrayMenu* menu = main.findChild<TrayMenu*>();
    QElapsedTimer timer;
    timer.start();
    Q_EMIT menu->about_to_open();
    std::printf("tray menu opens (%lld entries in Papers): %.1f ms\n",
                static_cast<long long>(menu->papers->actions().size()), timer.nsecsElapsed() / 1e6);
    return 0;
}
