// resample-bench: time of the Lanczos-3 resample on three sizes, median of 7
// runs, next to Pillow's Image.LANCZOS resize of the same sizes timed in the
// same run (python3 with PIL, one thread). Both wall and thread CPU times are
// printed: on a machine shared with other work the CPU time is the steadier
// figure. Prints, never fails.

#include "resample.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr int runs = 7;

struct Case {
    QSize source;
    QSize target;
};

const Case cases[] = {
    {{4000, 3000}, {200, 150}},
    {{4000, 3000}, {2000, 1500}},
    {{400, 300}, {180, 135}},
};
constexpr qsizetype case_count = std::size(cases);

// A photo-like picture: smooth gradients with some noise, so the sums
// overshoot and clamp now and then as they do on real pictures.
QImage test_picture(QSize size) {
    QImage image(size, picture_format);
    QRandomGenerator random(42);
    for (int y = 0; y < size.height(); ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < size.width(); ++x) {
            const int noise = int(random.bounded(32));
            row[3 * x] = uchar((x * 255 / size.width() + noise) & 255);
            row[3 * x + 1] = uchar((y * 255 / size.height() + noise) & 255);
            row[3 * x + 2] = uchar(((x + y) / 4 + noise) & 255);
        }
    }
    return image;
}

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double thread_cpu_ms() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

struct Times {
    double wall_ms = 0;
    double cpu_ms = 0;
};

Times time_ours(const Case& c) {
    const QImage source = test_picture(c.source);
    std::vector<double> wall, cpu;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const double cpu_start = thread_cpu_ms();
        const ResampleResult result = resample(source, c.target);
        cpu.push_back(thread_cpu_ms() - cpu_start);
        wall.push_back(timer.nsecsElapsed() / 1e6);
        if (result.image.size() != c.target)
            std::printf("  (wrong result size)\n");
    }
    return {median(wall), median(cpu)};
}

// One line per case with Pillow's median wall and CPU milliseconds, or "missing".
const char* pillow_script = R"(
import sys, time, os
try:
    from PIL import Image
except ImportError:
    print("missing"); sys.exit(0)
lanczos = getattr(Image, "LANCZOS", None) or Image.Resampling.LANCZOS
runs = int(sys.argv[1])
for arg in sys.argv[2:]:
    sw, sh, tw, th = map(int, arg.split(","))
    im = Image.frombytes("RGB", (sw, sh), os.urandom(sw * sh * 3))
    wall, cpu = [], []
    for _ in range(runs):
        t, c = time.perf_counter(), time.thread_time()
        im.resize((tw, th), lanczos)
        cpu.append(time.thread_time() - c)
        wall.append(time.perf_counter() - t)
    wall.sort(); cpu.sort()
    print(wall[runs // 2] * 1000, cpu[runs // 2] * 1000)
)";

QStringList time_pillow() {
    QStringList args = {QStringLiteral("-c"), QString::fromLatin1(pillow_script),
                        QString::number(runs)};
    for (const Case& c : cases)
        args << QStringLiteral("%1,%2,%3,%4")
                    .arg(c.source.width())
                    .arg(c.source.height())
                    .arg(c.target.width())
                    .arg(c.target.height());
    // Debian's python3-pil belongs to the system interpreter, which a
    // python3 earlier in PATH (pyenv, a virtual environment) would hide.
    const QString system_python = QStringLiteral("/usr/bin/python3");
    QProcess python;
    python.start(QFileInfo::exists(system_python) ? system_python : QStringLiteral("python3"),
                 args);
    if (!python.waitForFinished(600'000) || python.exitCode() != 0)
        return {};
    const QString out = QString::fromLocal8Bit(python.readAllStandardOutput()).trimmed();
    if (out == QStringLiteral("missing"))
        return {QStringLiteral("missing")};
    return out.split(u'\n');
}

QString number_or_dash(const QString& text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? QString::number(value, 'f', 2) : QStringLiteral("-");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::printf("Lanczos-3 resample, 24-bit, median of %d runs (ms)\n", runs);
    std::vector<Times> ours;
    for (const Case& c : cases)
        ours.push_back(time_ours(c));
    const QStringList pillow = time_pillow();
    if (pillow.size() == 1 && pillow.front() == QStringLiteral("missing"))
        std::printf("python3-pil is not installed: Pillow not timed\n");
    else if (pillow.size() != case_count)
        std::printf("python3 did not run: Pillow not timed\n");
    std::printf("%-26s %10s %10s %12s %12s\n", "size", "ours wall", "ours CPU", "Pillow wall",
                "Pillow CPU");
    for (qsizetype i = 0; i < case_count; ++i) {
        const Case& c = cases[i];
        const QString name = QStringLiteral("%1x%2 -> %3x%4")
                                 .arg(c.source.width())
                                 .arg(c.source.height())
                                 .arg(c.target.width())
                                 .arg(c.target.height());
        const QStringList theirs = pillow.size() == case_count
                                       ? pillow[i].split(u' ')
                                       : QStringList{QStringLiteral("-"), QStringLiteral("-")};
        std::printf("%-26s %10.2f %10.2f %12s %12s\n", qPrintable(name), ours[i].wall_ms,
                    ours[i].cpu_ms, qPrintable(number_or_dash(theirs.value(0))),
                    qPrintable(number_or_dash(theirs.value(1))));
    }
    return 0;
}
