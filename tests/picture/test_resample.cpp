/*
 * Holds the library resampler from resample.h to a slow reference. The reference builds Lanczos
 * taps for each output pixel and adds them up one at a time, and both ResampleCode paths, fastest
 * and plain, must match it byte for byte. Other tests check lanczos_taps directly: its scale and
 * window, which source indices each output takes, mirroring at the borders and the one-pixel
 * cases. Further tests cover how resample reports empty sources and targets. random_image builds
 * each picture from a seed, so a failing case repeats exactly.
 */
#include "resample.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <numbers>

namespace {

// A plain implementation written straight from the rules, one sum at a time,
// to hold the library's optimised passes to the same bytes.
namespace reference {

// Three-lobe Lanczos kernel, sinc(x) times sinc(x/3). It is exactly zero at and beyond ±3, and
// sinc(0) is taken as 1 so the centre does not divide by zero.
double kernel(double x) {
    if (x <= -3 || x >= 3)
        return 0;
    const auto sinc = [](double v) {
        return v == 0 ? 1.0 : std::sin(std::numbers::pi * v) / (std::numbers::pi * v);
    };
    return sinc(x) * sinc(x / 3);
}

struct Tap {
    int j;
    float weight;
};

std::vector<std::vector<Tap>> taps(int source, int target) {
    // Scale maps output index i to source position i/scale, so that the first and last outputs
    // land on the first and last source pixels. For example, 400 to 180 gives scale 179/399, and
    // output 90 centres on 90·399/179 ≈ 200.6. A one-pixel source uses target/source instead, and
    // a one-pixel target uses 1/source.
    double scale;
    if (source == 1)
        scale = double(target) / source;
    else if (target == 1)
        scale = 1.0 / source;
    else
        scale = double(target - 1) / (source - 1);
    std::vector<std::vector<Tap>> lists(target);
    for (int i = 0; i < target; ++i) {
        // A single output column centres on the middle of the source, (source - 1) / 2, so 9
        // columns to 1 centres on column 4.
        const double c = target == 1 && source > 1 ? (source - 1) / 2.0 : i / scale;
        // When shrinking, the window widens to 3/scale. The kernel is stretched by f = 1/scale and
        // divided by f, so the weights spread over more source pixels and sum to about 1, though
        // they are never normalised.
        const double r = scale >= 1 ? 3.0 : 3.0 / scale;
        for (int j = int(std::floor(c - r)); j <= int(std::ceil(c + r)); ++j) {
            float weight;
            if (scale >= 1) {
                weight = float(kernel(c - j));
            } else {
                const double f = 1 / scale;
                weight = float(kernel((c - j) / f) / f);
            }
            // Taps at exactly ±3 times the stretch get weight 0 and are left out, so they never
            // appear in the index lists.
            if (weight == 0)
                continue;
            // Negative indices reflect about 0, so -1 reads 1. Indices past the end reflect about
            // the last pixel, so with source 10, index 10 reads 9 and 11 reads 8. The loop repeats
            // when the window is wider than the source: with source 2, index -2 goes to 2 and then
            // to 1.
            int folded = j;
            while (folded < 0 || folded >= source)
                folded = folded < 0 ? -folded : 2 * source - 1 - folded;
            lists[i].push_back({folded, weight});
        }
    }
    return lists;
}

// Negative Lanczos lobes can push a sum outside 0..255, so it is clamped before rounding.
uchar clamp_round(float sum) {
    if (sum > 255)
        return 255;
    if (sum < 0)
        return 0;
    return uchar(std::nearbyint(sum)); // halves to even
}

// Works in two passes. Rows come first, into a picture of target width and source height rounded
// to bytes, and then columns are taken from that. The library must round between the passes in the
// same way to give the same bytes. Source bytes are read as three per pixel, at 3·j + c.
QImage resample(const QImage& source, QSize size) {
    const auto columns = taps(source.width(), size.width());
    const auto rows = taps(source.height(), size.height());
    QImage between(size.width(), source.height(), QImage::Format_BGR888);
    for (int y = 0; y < source.height(); ++y)
        for (int i = 0; i < size.width(); ++i)
            for (int c = 0; c < 3; ++c) {
                float sum = 0;
                for (const Tap& tap : columns[i])
                    sum += tap.weight * source.constScanLine(y)[3 * tap.j + c];
                between.scanLine(y)[3 * i + c] = clamp_round(sum);
            }
    QImage out(size, QImage::Format_BGR888);
    for (int x = 0; x < size.width(); ++x)
        for (int i = 0; i < size.height(); ++i)
            for (int c = 0; c < 3; ++c) {
                float sum = 0;
                for (const Tap& tap : rows[i])
                    sum += tap.weight * between.constScanLine(tap.j)[3 * x + c];
                out.scanLine(i)[3 * x + c] = clamp_round(sum);
            }
    return out;
}

} // namespace reference

// Writes three random bytes per pixel, the same layout the reference reads. The same size and seed
// always give the same picture.
QImage random_image(QSize size, quint32 seed) {
    QImage image(size, picture_format);
    QRandomGenerator random(seed);
    for (int y = 0; y < image.height(); ++y) {
        uchar* row = image.scanLine(y);
        for (int i = 0; i < 3 * image.width(); ++i)
            row[i] = uchar(random.bounded(256));
    }
    return image;
}

// Index list of a library tap list, in tap order, for QCOMPARE.
QList<int> indices(const std::vector<Tap>& taps) {
    QList<int> list;
    for (const Tap& tap : taps)
        list.append(tap.index);
    return list;
}

} // namespace

class TestResample : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void equalSizeGivesTheSamePicture_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1x1") << QSize(1, 1);
        QTest::newRow("7x5") << QSize(7, 5);
        QTest::newRow("33x1") << QSize(33, 1);
        QTest::newRow("64x48") << QSize(64, 48);
    }
    // Equal sizes give scale 1 and whole-number centres, where the kernel is 1 at the centre and 0
    // at the other integers. After rounding, the picture must come back unchanged in both code
    // paths.
    void equalSizeGivesTheSamePicture() {
        QFETCH(QSize, size);
        QCOMPARE(lanczos_taps(size.width(), size.width()).scale, 1.0);
        const QImage source = random_image(size, 7);
        for (ResampleCode code : {ResampleCode::fastest, ResampleCode::plain}) {
            const ResampleResult result = resample(source, size, code);
            QVERIFY(result.error.isEmpty());
            QCOMPARE(result.image, source);
        }
    }

    void shrinkingScaleAndWindow_data() {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("target");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("window");
        QTest::newRow("400 to 180") << 400 << 180 << 179.0 / 399 << 3 * 399.0 / 179;
        QTest::newRow("300 to 135") << 300 << 135 << 134.0 / 299 << 3 * 299.0 / 134;
        QTest::newRow("enlarging") << 100 << 250 << 249.0 / 99 << 3.0;
    }
    // For 400 to 180, scale is 179/399 ≈ 0.449 and the window is 3·399/179 ≈ 6.70 source pixels on
    // each side. Enlarging keeps the window at 3.
    void shrinkingScaleAndWindow() {
        QFETCH(int, source);
        QFETCH(int, target);
        QFETCH(double, scale);
        QFETCH(double, window);
        const AxisTaps axis = lanczos_taps(source, target);
        QCOMPARE(axis.scale, scale);
        QCOMPARE(axis.window, window);
        QCOMPARE(int(axis.taps.size()), target);
        // Away from the borders a column takes every source column strictly
        // inside the window around its centre, in order.
        const int i = target / 2;
        // The middle output is taken so that no tap is mirrored. For 400 to 180, i = 90 centres on
        // 200.6, and the taps run from 194 to 207: 14 of them, within the bound of 2·6.70 + 1 ≈
        // 14.4.
        const double centre = i / scale;
        QList<int> expected;
        for (int j = int(std::floor(centre - window)); j <= int(std::ceil(centre + window)); ++j)
            if (std::abs(centre - j) < window)
                expected.append(j);
        QCOMPARE(indices(axis.taps[i]), expected);
        QVERIFY(axis.taps[i].size() <= size_t(2 * window + 1));
    }

    // Only the shape is checked here; the bytes for this pair are checked in matchesTheReference.
    void resamples400x300To180x135() {
        const ResampleResult result = resample(random_image({400, 300}, 3), {180, 135});
        QVERIFY(result.error.isEmpty());
        QCOMPARE(result.image.size(), QSize(180, 135));
        QCOMPARE(result.image.format(), picture_format);
    }

    void bordersMirror_data() {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("position");
        QTest::addColumn<QList<int>>("expected");
        // Columns -2 and -1 read 2 and 1; columns w and w + 1 read w - 1 and w - 2.
        QTest::newRow("left") << 10 << 10 << 0 << QList<int>{2, 1, 0, 1, 2};
        QTest::newRow("right") << 10 << 10 << 9 << QList<int>{7, 8, 9, 9, 8};
        QTest::newRow("next to left") << 10 << 10 << 1 << QList<int>{1, 0, 1, 2, 3};
        // Source 2 takes indices -2..2, which fold to 1, 1, 0, 1, 1. Source 1 folds every one of
        // them to 0.
        QTest::newRow("narrower than window") << 2 << 2 << 0 << QList<int>{1, 1, 0, 1, 1};
        QTest::newRow("single column") << 1 << 1 << 0 << QList<int>{0, 0, 0, 0, 0};
    }
    void bordersMirror() {
        QFETCH(int, source);
        QFETCH(int, target);
        QFETCH(int, position);
        QFETCH(QList<int>, expected);
        const AxisTaps axis = lanczos_taps(source, target);
        QCOMPARE(indices(axis.taps[position]), expected);
        // Mirrored taps carry the weight of their unfolded position.
        const std::vector<Tap>& taps = axis.taps[position];
        // The first and last taps lie at equal distances from the centre, so their weights must be
        // equal whether or not they were folded.
        QCOMPARE(taps.front().weight, taps.back().weight);
    }

    void onePixelWideSource() {
        // Scale is target/source = 5, so the outputs centre at 0, 0.2, ..., 0.8. Every tap folds
        // back to index 0.
        const AxisTaps axis = lanczos_taps(1, 5);
        QCOMPARE(axis.scale, 5.0);
        for (const std::vector<Tap>& taps : axis.taps)
            for (const Tap& tap : taps)
                QCOMPARE(tap.index, 0);

        QImage source(1, 4, picture_format);
        for (int y = 0; y < 4; ++y) {
            uchar* p = source.scanLine(y);
            p[0] = uchar(60 * y);
            p[1] = 100;
            p[2] = 200;
        }
        // A source one pixel wide is passed through both passes. Each output must stay within 2 of
        // its row's value in every channel.
        const ResampleResult result = resample(source, {5, 4});
        QVERIFY(result.error.isEmpty());
        QCOMPARE(result.image, reference::resample(source, {5, 4}));
        // The weights are not normalised, but they sum to nearly 1.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                for (int c = 0; c < 3; ++c)
                    QVERIFY(std::abs(result.image.constScanLine(y)[3 * x + c] -
                                     source.constScanLine(y)[c]) <= 2);
    }

    void emptySourceFails_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("null") << QSize(0, 0);
        QTest::newRow("no columns") << QSize(0, 5);
        QTest::newRow("no rows") << QSize(5, 0);
    }
    void emptySourceFails() {
        QFETCH(QSize, size);
        // A source with no columns or no rows gives this error text and a null image.
        const ResampleResult result = resample(QImage(size, picture_format), {10, 10});
        QCOMPARE(result.error, QStringLiteral("Source bitmap too small"));
        QVERIFY(result.image.isNull());
    }

    void emptyTargetGivesNoPicture_data() {
        QTest::addColumn<QSize>("target");
        QTest::newRow("no columns") << QSize(0, 5);
        QTest::newRow("no rows") << QSize(5, 0);
        QTest::newRow("negative") << QSize(-1, 3);
    }
    // A zero or negative target size is not an error: the image is null and lanczos_taps builds no
    // lists.
    void emptyTargetGivesNoPicture() {
        QFETCH(QSize, target);
        const ResampleResult result = resample(random_image({8, 6}, 1), target);
        QVERIFY(result.error.isEmpty());
        QVERIFY(result.image.isNull());
        QVERIFY(lanczos_taps(8, qMin(target.width(), target.height())).taps.empty());
    }

    void singleTargetColumnAveragesAroundTheMiddle() {
        // 9 to 1 gives scale 1/9 and window 27. The middle tap sits on column 4 with weight
        // kernel(0)/9, and the remaining taps pair up symmetrically around it.
        const AxisTaps axis = lanczos_taps(9, 1);
        QCOMPARE(axis.scale, 1.0 / 9);
        QCOMPARE(axis.window, 27.0);
        // Centred on column 4: the weights are symmetric around it.
        const std::vector<Tap>& taps = axis.taps[0];
        QCOMPARE(taps.size() % 2, size_t(1));
        QCOMPARE(taps[taps.size() / 2].index, 4);
        QCOMPARE(taps[taps.size() / 2].weight, 1.0f / 9);
        for (size_t k = 0; k < taps.size(); ++k)
            QCOMPARE(taps[k].weight, taps[taps.size() - 1 - k].weight);
        // A flat colour averaged over all 9 columns must stay within 2 of itself.
        QImage flat(9, 3, picture_format);
        flat.fill(QColor(90, 120, 150));
        const QImage one = resample(flat, {1, 1}).image;
        QCOMPARE(one.size(), QSize(1, 1));
        QVERIFY(std::abs(qRed(one.pixel(0, 0)) - 90) <= 2);
        QVERIFY(std::abs(qBlue(one.pixel(0, 0)) - 150) <= 2);
    }

    void matchesTheReference_data() {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("target");
        QTest::addColumn<int>("code");
        // The pairs cover shrinking, enlarging, shrinking one axis while growing the other,
        // one-pixel sources and targets, and equal sizes.
        const QList<std::pair<QSize, QSize>> sizes = {
            {{400, 300}, {180, 135}}, {{37, 23}, {100, 61}}, {{257, 129}, {31, 255}},
            {{61, 47}, {1, 20}},      {{61, 47}, {20, 1}},   {{5, 3}, {17, 2}},
            {{2, 2}, {9, 9}},         {{1, 1}, {3, 3}},      {{1, 9}, {11, 4}},
            {{333, 5}, {333, 5}},     {{12, 40}, {64, 7}}};
        for (const auto& [source, target] : sizes)
            for (ResampleCode code : {ResampleCode::fastest, ResampleCode::plain})
                QTest::addRow("%dx%d to %dx%d %s", source.width(), source.height(), target.width(),
                              target.height(), code == ResampleCode::plain ? "plain" : "fastest")
                    << source << target << int(code);
    }
    void matchesTheReference() {
        QFETCH(QSize, source);
        QFETCH(QSize, target);
        QFETCH(int, code);
        // The seed comes from the source size, so both code paths for one pair see the same
        // picture.
        const QImage picture = random_image(source, source.width() * 7 + source.height());
        const ResampleResult result = resample(picture, target, ResampleCode(code));
        QVERIFY(result.error.isEmpty());
        QCOMPARE(result.image, reference::resample(picture, target));
    }

    // ARGB32 input is converted to picture_format first, so the result must match the reference
    // run on the converted copy.
    void convertsOtherFormats() {
        QImage argb(20, 10, QImage::Format_ARGB32);
        argb.fill(QColor(10, 20, 30));
        const ResampleResult result = resample(argb, {7, 4});
        QCOMPARE(result.image.format(), picture_format);
        QCOMPARE(result.image, reference::resample(argb.convertToFormat(picture_format), {7, 4}));
    }
};

QTEST_APPLESS_MAIN(TestResample)
#include "test_resample.moc"
