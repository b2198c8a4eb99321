// How long pen strokes take to draw on a picture paper: random walks of
// 10,000 to a million points, as one long stroke and as strokes of 200
// points, drawn onto a 1000 x 800 image as the paper shows them. Prints,
// never fails. The CPU time beside each time tells what other work on the
// machine added.
//
//   stroke-bench [points...]      default: 10000 200000 1000000

#include "strokes.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

constexpr int width = 1000;
constexpr int height = 800;

Strokes random_walk(int points, int stroke_length) {
    QRandomGenerator random(7);
    Strokes strokes;
    int x = width / 2;
    int y = height / 2;
    for (int i = 1; i <= points; ++i) {
        x = std::clamp(x + random.bounded(-6, 7), 0, width - 1);
        y = std::clamp(y + random.bounded(-6, 7), 0, height - 1);
        strokes.push_back({x, y});
        if (i % stroke_length == 0 || i == points)
            strokes.push_back({end_marker_x, 0x2040c0});
    }
    return strokes;
}

double cpu_ms() {
    timespec now = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Times {
    double wall_ms;
    double cpu_ms;
};

Times draw(const Strokes& strokes) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QElapsedTimer timer;
    timer.start();
    const double cpu_start = cpu_ms();
    draw_strokes(image, strokes, 0xff);
    return {double(timer.nsecsElapsed()) / 1e6, cpu_ms() - cpu_start};
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QList<int> counts;
    for (const QString& argument : application.arguments().mid(1))
        counts.append(std::clamp(argument.toInt(), 1, 1 << 20));
    if (counts.isEmpty())
        counts = {10'000, 200'000, 1'000'000};
    for (const int points : counts) {
        for (const int stroke_length : {points, 200}) {
            const Strokes strokes = random_walk(points, stroke_length);
            const Times times = draw(strokes);
            std::printf("%8d points, strokes of %7d: %9.1f ms (CPU %9.1f ms)\n", points,
                        stroke_length, times.wall_ms, times.cpu_ms);
            std::fflush(stdout);
        }
    }
    return 0;
}
