// snap-bench: how much a paper drag costs with many papers on the screen.
// Prints the time of one snapping step against 1,000 other papers (run on
// every proposed position while dragging) and of laying out and painting
// the background of a 300 x 300 paper (run on every resize).

#include "paper_background.h"
#include "paper_layout.h"
#include "paper_snap.h"

#include <QImage>
#include <QPainter>

#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int paper_count = 1000;
constexpr int move_count = 20000;
constexpr int paint_count = 20000;

std::vector<QRect> random_rects(std::mt19937& random, int count) {
    std::uniform_int_distribution<int> x(0, 3600);
    std::uniform_int_distribution<int> y(0, 2000);
    std::uniform_int_distribution<int> size(100, 400);
    std::vector<QRect> rects;
    rects.reserve(count);
    for (int i = 0; i < count; ++i)
        rects.emplace_back(x(random), y(random), size(random), size(random));
    return rects;
}

double microseconds_per(Clock::duration elapsed, int count) {
    return std::chrono::duration<double, std::micro>(elapsed).count() / count;
}

void bench_snapping() {
    std::mt19937 random(5);
    const std::vector<QRect> others = random_rects(random, paper_count);
    const std::vector<QRect> moves = random_rects(random, move_count);
    const QRect current(-1000, -1000, 200, 150);
    long long checksum = 0; // keeps the work from being optimised away
    const Clock::time_point start = Clock::now();
    for (const QRect& proposed : moves)
        checksum += snap_to_papers(current, proposed, others, false).x();
    const Clock::duration elapsed = Clock::now() - start;
    std::printf("snapping against %d papers: %.2f us per proposed move (%d moves, checksum %lld)\n",
                paper_count, microseconds_per(elapsed, move_count), move_count, checksum);
}

void bench_layout_and_paint() {
    QImage image(300, 300, QImage::Format_ARGB32_Premultiplied);
    const PaperColors colors = new_paper_colors;
    Clock::time_point start = Clock::now();
    int checksum = 0;
    for (int i = 0; i < paint_count; ++i)
        checksum += lay_out_paper(300, 300, 15).label1.width();
    const Clock::duration layout_elapsed = Clock::now() - start;
    start = Clock::now();
    for (int i = 0; i < paint_count; ++i) {
        const PaperGeometry geometry = lay_out_paper(300, 300, 15);
        QPainter painter(&image);
        painter.setClipRegion(shape_region(geometry));
        paint_paper_background(painter, geometry, colors);
    }
    const Clock::duration paint_elapsed = Clock::now() - start;
    std::printf("layout of a 300 x 300 paper: %.3f us (checksum %d)\n",
                microseconds_per(layout_elapsed, paint_count), checksum);
    std::printf("layout + background painting of a 300 x 300 paper: %.2f us\n",
                microseconds_per(paint_elapsed, paint_count));
}

} // namespace

int main() {
    bench_snapping();
    bench_layout_and_paint();
    return 0;
}
