// picture-load-bench: how long a picture paper takes to show a 12-megapixel
// photo: decoding the JPEG, fitting it to 200 pixels with the Lanczos-3
// resample, and composing the layer with border, mat and pin. Medians of 7
// runs, wall and thread CPU milliseconds, the whole and each step. The
// JPEG is made in a temporary folder from gradients and noise so that it
// does not compress to nothing. Prints, never fails.

#include "picture_render.h"
#include "resample.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageReader>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

constexpr int runs = 7;
constexpr int max_size = 200;
const QSize photo_size(4000, 3000);

QImage photo_like(QSize size) {
    QImage image(size, picture_format);
    QRandomGenerator random(7);
    for (int y = 0; y < size.height(); ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < size.width(); ++x) {
            const int noise = int(random.bounded(24));
            row[3 * x] = uchar((x * 200 / size.width() + noise) & 255);
            row[3 * x + 1] = uchar((y * 180 / size.height() + (x / 50) % 40 + noise) & 255);
            row[3 * x + 2] = uchar(((x + 2 * y) / 40 + noise) & 255);
        }
    }
    return image;
}

double thread_cpu_ms() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

struct Times {
    std::vector<double> wall;
    std::vector<double> cpu;
};

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

Times timed(const std::function<void()>& step) {
    Times times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const double cpu_start = thread_cpu_ms();
        step();
        times.cpu.push_back(thread_cpu_ms() - cpu_start);
        times.wall.push_back(timer.nsecsElapsed() / 1e6);
    }
    return times;
}

void print(const char* name, const Times& times) {
    std::printf("%-36s %10.1f %10.1f\n", name, median(times.wall), median(times.cpu));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    if (!dir.isValid() || !photo_like(photo_size).save(path, "jpeg", 90)) {
        std::printf("cannot write the test photo in %s\n", qPrintable(dir.path()));
        return 0;
    }
    std::printf("%dx%d JPEG (%lld KB) shown at %d pixels, median of %d runs (ms)\n",
                photo_size.width(), photo_size.height(), QFileInfo(path).size() / 1024, max_size,
                runs);
    const Decorations decorations{.pin = true, .pin_color = 0, .frame = true};

    PictureLoad load;
    const Times whole = timed([&] {
        load = load_picture_file(path, max_size);
        render_base(load.picture, decorations, path);
    });
    if (load.status != PictureLoad::loaded) {
        std::printf("the photo did not load: %s\n", qPrintable(load.error));
        return 0;
    }

    QImage decoded;
    const Times decode = timed([&] { decoded = QImageReader(path, "jpeg").read(); });
    QImage fitted;
    const Times scale = timed(
        [&] { fitted = resample(decoded, fitted_picture_size(decoded.size(), max_size)).image; });
    const Times render = timed([&] { render_base(fitted, decorations, path); });

    std::printf("%-36s %10s %10s\n", "step", "wall", "CPU");
    print("decode + resample + render", whole);
    print("  decode", decode);
    print("  resample", scale);
    print("  render (border, mat, pin)", render);
    return 0;
}
