// What the recovery copies cost while typing into a large paper, in this
// process on the offscreen platform. Makes one text paper of about N KiB of
// formatted text (default 1024), then prints
//   - the time the user-interface thread spends on one recovery copy (the
//     paper file's bytes are made there; best and median of several),
//   - the time of writing one copy to the disk, which happens off the
//     user-interface thread (median),
//   - how long a keystroke took to be handled while typing for five seconds
//     (median and longest), copies being written meanwhile: the difference
//     is what a copy adds to a keystroke.
//
//   recovery-bench [KiB]
//
// Prints, never fails. Runs in a temporary program folder.

#include "paper_file.h"
#include "tfrmmain.h"
#include "tfrmpaper.h"
#include "unsaved_papers.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextEdit>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int repeats = 9;

void fill(QTextEdit& memo, int kib) {
    QTextCursor cursor(memo.document());
    QTextCharFormat plain;
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    const QString line = QStringLiteral("things to do today, 会議の準備, and more to remember.\n");
    for (int n = 0; cursor.position() < kib * 1024 / 2; ++n) {
        cursor.insertText(QStringLiteral("Line %1: ").arg(n), bold);
        cursor.insertText(line, plain);
    }
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int kib = argc > 1 ? std::clamp(QByteArray(argv[1]).toInt(), 1, 64 * 1024) : 1024;
    QTemporaryDir home;
    qputenv("QUILLOMATIC_HOME", home.path().toUtf8());
    const Clock clock;
    Tfrmmain main_controller(clock);
    Tfrmpaper* paper = main_controller.create_text_paper();
    paper->resize(400, 300);
    fill(*paper->memo1, kib);
    main_controller.unsaved().flush_and_wait();
    const QString copy = home.filePath("recovery/" + paper->paper_id());

    std::vector<double> ui_ms, write_ms;
    for (int n = 0; n < repeats; ++n) {
        QElapsedTimer timer;
        timer.start();
        const QByteArray bytes = paper->file_bytes(paper->record());
        ui_ms.push_back(timer.nsecsElapsed() / 1e6);
        timer.restart();
        save_paper_file(paper->paper_id() + "_bench", bytes, home.filePath("recovery"),
                        home.filePath("recovery"));
        write_ms.push_back(timer.nsecsElapsed() / 1e6);
        QFile::remove(home.filePath("recovery/" + paper->paper_id() + "_bench"));
    }
    const qint64 size = QFileInfo(copy).size();

    // Typing: a key every 30 ms for five seconds; the copy timer fires in
    // between, as it would for a user.
    QTextCursor cursor(paper->memo1->document());
    cursor.movePosition(QTextCursor::End);
    std::vector<double> key_ms;
    QElapsedTimer typing;
    typing.start();
    int copies = 0;
    QDateTime last_copy = QFileInfo(copy).lastModified();
    while (typing.elapsed() < 5000) {
        QElapsedTimer key;
        key.start();
        cursor.insertText(QStringLiteral("x"));
        QCoreApplication::processEvents(QEventLoop::AllEvents, 30);
        key_ms.push_back(key.nsecsElapsed() / 1e6);
        if (const QDateTime modified = QFileInfo(copy).lastModified(); modified != last_copy) {
            last_copy = modified;
            ++copies;
        }
        QThread::msleep(30);
    }

    std::printf("paper of %lld KiB as a file\n", qlonglong(size / 1024));
    std::printf("user-interface thread per copy: best %.1f ms, median %.1f ms\n",
                *std::min_element(ui_ms.begin(), ui_ms.end()), median(ui_ms));
    std::printf("writing one copy (off that thread): median %.1f ms\n", median(write_ms));
    std::printf("typing for 5 s: %d copies written; a keystroke took %.1f ms (median), %.1f ms "
                "at the longest\n",
                copies, median(key_ms), *std::max_element(key_ms.begin(), key_ms.end()));
    return 0;
}
