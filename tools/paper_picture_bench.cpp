// paper-picture-bench: a text paper holding a pasted screenshot of about
// 2 MB (1920 × 1080 PNG): how long pasting takes (from PNG bytes, and from
// a bare image that must be encoded),
// writing the paper file's bytes and saving them, reading the file back as
// the program does at start, and scrolling through the text with the picture
// on the way (one repaint per wheel step). Medians of 7 runs in
// milliseconds; for scrolling also the slowest step. Prints, never fails.

#include "paper_file.h"
#include "paper_header.h"
#include "picture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextEdit>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int runs = 7;
const QSize screen_size(1920, 1080);
constexpr int paper_text_width = 290;

// A photo as wallpaper (gradients and grain), windows with title bars, flat
// panels and lines of "text" in small dark strokes: the PNG comes to about
// 2 MB, as real screenshots do.
QImage screenshot_like() {
    QImage image(screen_size, QImage::Format_RGB32);
    QRandomGenerator random(11);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grain = int(random.bounded(48));
            row[x] = qRgb(40 + x / 24 + grain, 90 + y / 20 + grain, 150 + (x + y) / 60 + grain);
        }
    }
    QPainter painter(&image);
    for (int window = 0; window < 6; ++window) {
        const QRect frame(int(random.bounded(1400)), int(random.bounded(600)),
                          400 + int(random.bounded(500)), 300 + int(random.bounded(300)));
        painter.fillRect(frame, QColor(246, 245, 244));
        painter.fillRect(frame.x(), frame.y(), frame.width(), 28, QColor(210, 210, 215));
        for (int y = frame.y() + 40; y < frame.bottom() - 12; y += 18) {
            for (int x = frame.x() + 10; x < frame.right() - 10; x += 1 + int(random.bounded(3))) {
                const int shade = int(random.bounded(140));
                painter.setPen(QColor(shade, shade, shade + int(random.bounded(60))));
                painter.drawLine(x, y + int(random.bounded(4)), x, y + 6 + int(random.bounded(6)));
            }
        }
    }
    return image;
}

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double timed(const std::function<void()>& step) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        step();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    return median(times);
}

void print(const char* name, double ms) {
    std::printf("%-44s %8.1f ms\n", name, ms);
}

// The note: some lines, the screenshot fitted to the paper's width, more lines.
void fill_paper(QTextDocument& document, const rtf::Picture& picture) {
    QTextCursor cursor(&document);
    for (int line = 0; line < 20; ++line)
        cursor.insertText(QStringLiteral("Before the picture, line %1\n").arg(line));
    cursor.insertImage(rtf::add_picture(document, picture));
    for (int line = 0; line < 40; ++line)
        cursor.insertText(QStringLiteral("\nAfter the picture, line %1").arg(line));
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QImage screenshot = screenshot_like();
    const QSize shown = screen_size.scaled(paper_text_width, 10'000, Qt::KeepAspectRatio);

    rtf::Picture picture;
    const double encode = timed([&] { picture = rtf::picture_of_image(screenshot, shown); });
    std::printf("screenshot %dx%d, PNG %.2f MB, shown at %dx%d\n", screen_size.width(),
                screen_size.height(), picture.data.size() / 1e6, shown.width(), shown.height());
    // The clipboard of a screenshot tool holds PNG bytes, which the paper
    // keeps; an image without them is encoded first.
    const QByteArray png = picture.data;
    print("paste PNG bytes (decode, keep, fit)", timed([&] {
              QTextDocument pasted;
              const QImage image = QImage::fromData(png);
              rtf::add_picture(pasted, rtf::picture_of_image(image, shown, png), image);
          }));
    print("paste a bare image (encode as PNG)", encode);

    QTextDocument document;
    fill_paper(document, picture);
    PaperRecord record;
    record.width = paper_text_width + 10;
    record.height = 400;
    QByteArray bytes;
    print("paper file bytes (RTF with the picture in hex)",
          timed([&] { bytes = paper_file_bytes(record, document, QTextCharFormat()); }));
    std::printf("paper file %.2f MB\n", bytes.size() / 1e6);

    QTemporaryDir folder;
    int save_round = 0;
    print("save (temporary file, sync, check, rename)", timed([&] {
              // A changed byte each round, so every save really writes.
              QByteArray changed = bytes;
              changed[changed.size() - 3] = char('0' + save_round++ % 10);
              save_paper_file(QStringLiteral("20240101000000000"), changed, folder.path(),
                              folder.path());
          }));

    std::optional<PaperFileContent> loaded;
    print("load (read RTF, decode and fit the picture)",
          timed([&] { loaded = read_paper_bytes(bytes); }));

    QTextEdit memo;
    memo.setFrameShape(QFrame::NoFrame);
    memo.resize(paper_text_width, 360);
    memo.setDocument(loaded->body.get());
    memo.show();
    QImage frame(memo.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar* bar = memo.verticalScrollBar();
    std::vector<double> steps;
    for (int value = 0; value <= bar->maximum(); value += bar->singleStep() * 3) {
        QElapsedTimer timer;
        timer.start();
        bar->setValue(value);
        memo.viewport()->render(&frame);
        steps.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double slowest = *std::max_element(steps.begin(), steps.end());
    std::printf("scroll: %zu wheel steps, median %.2f ms, slowest %.2f ms per repaint\n",
                steps.size(), median(steps), slowest);
    return 0;
}
