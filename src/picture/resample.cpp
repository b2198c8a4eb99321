#include "resample.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

double lanczos3(double x) {
    const auto sinc = [](double v) {
        if (v == 0)
            return 1.0;
        const double pv = std::numbers::pi * v;
        return std::sin(pv) / pv;
    };
    if (std::abs(x) >= lanczos_radius)
        return 0;
    return sinc(x) * sinc(x / lanczos_radius);
}

namespace {

int mirror_into(int j, int length) {
    while (j < 0 || j >= length)
        j = j < 0 ? -j : 2 * length - 1 - j;
    return j;
}

std::vector<Tap> taps_around(double centre, double window, double stretch, int source_length) {
    std::vector<Tap> taps;
    taps.reserve(static_cast<size_t>(2 * window + 1));
    const int first = static_cast<int>(std::floor(centre - window));
    const int last = static_cast<int>(std::ceil(centre + window));
    for (int j = first; j <= last; ++j) {
        const auto weight = static_cast<float>(lanczos3((centre - j) / stretch) / stretch);
        if (weight != 0)
            taps.push_back({mirror_into(j, source_length), weight});
    }
    return taps;
}

// Clamps a filtered sum to a byte, rounding halves to even (the default
// rounding mode). Clamping first gives the same byte as rounding first.
uchar to_byte(float sum) {
    return static_cast<uchar>(std::nearbyint(std::clamp(sum, 0.0f, 255.0f)));
}

// The plain passes, for processors without AVX2. Each channel's sum adds the
// taps in list order; the vector passes keep exactly that order.
void horizontal_pass_plain(const QImage& source, QImage& out, const AxisTaps& axis) {
    for (int y = 0; y < source.height(); ++y) {
        const uchar* in = source.constScanLine(y);
        uchar* row = out.scanLine(y);
        for (size_t i = 0; i < axis.taps.size(); ++i) {
            for (int c = 0; c < 3; ++c) {
                float sum = 0;
                for (const Tap& tap : axis.taps[i])
                    sum += tap.weight * static_cast<float>(in[3 * tap.index + c]);
                row[3 * i + c] = to_byte(sum);
            }
        }
    }
}

std::vector<const uchar*> row_pointers(const QImage& image) {
    std::vector<const uchar*> rows(image.height());
    for (int y = 0; y < image.height(); ++y)
        rows[y] = image.constScanLine(y);
    return rows;
}

void vertical_row_plain(const std::vector<const uchar*>& rows, const std::vector<Tap>& taps,
                        uchar* row, int from, int count) {
    for (int x = from; x < count; ++x) {
        float sum = 0;
        for (const Tap& tap : taps)
            sum += tap.weight * static_cast<float>(rows[tap.index][x]);
        row[x] = to_byte(sum);
    }
}

void vertical_pass_plain(const QImage& in, QImage& out, const AxisTaps& axis) {
    const int count = 3 * out.width();
    const std::vector<const uchar*> rows = row_pointers(in);
    for (int y = 0; y < out.height(); ++y)
        vertical_row_plain(rows, axis.taps[y], out.scanLine(y), 0, count);
}

// --- AVX2: the same sums, several at once. Only multiplies and adds, no
// fused multiply-add, so every lane rounds exactly like the plain code.

__attribute__((target("avx2"))) __m256i to_bytes_avx2(__m256 sums) {
    const __m256 clamped =
        _mm256_min_ps(_mm256_max_ps(sums, _mm256_setzero_ps()), _mm256_set1_ps(255.0f));
    return _mm256_cvtps_epi32(clamped); // rounds halves to even
}

// One pixel of two rows: the low lanes hold row a's blue, green, red (and a
// spare byte), the high lanes row b's.
__attribute__((target("avx2"))) __m256 two_pixels_avx2(const uchar* a, const uchar* b) {
    int pa, pb;
    std::memcpy(&pa, a, 4);
    std::memcpy(&pb, b, 4);
    const __m128i both = _mm_insert_epi32(_mm_cvtsi32_si128(pa), pb, 1);
    return _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(both));
}

__attribute__((target("avx2"))) void store_pixel_pair(__m256i values, uchar* a, uchar* b) {
    const __m256i words = _mm256_packus_epi32(values, values);
    const __m256i bytes = _mm256_packus_epi16(words, words);
    const int pa = _mm256_extract_epi32(bytes, 0);
    const int pb = _mm256_extract_epi32(bytes, 4);
    std::memcpy(a, &pa, 3);
    std::memcpy(b, &pb, 3);
}

// Rows are filtered in groups, their pixels first widened to floats and laid
// side by side: for each source column, blue, green, red and a spare lane of
// every row in the group. A tap then reads 128 adjacent bytes for the whole
// group, and each pair of rows keeps its own sums, so the adds of the pairs
// overlap.
constexpr int row_pairs = 4;
constexpr int group_rows = 2 * row_pairs;

struct alignas(64) GroupPixel {
    float lanes[8 * row_pairs];
};

// Reading a pixel takes 4 bytes, so every row passed in must have one
// readable byte after its last pixel.
__attribute__((target("avx2"))) void widen_group(const uchar* const in[group_rows], int width,
                                                 GroupPixel* pixels) {
    for (int x = 0; x < width; ++x)
        for (int k = 0; k < row_pairs; ++k)
            _mm256_store_ps(pixels[x].lanes + 8 * k,
                            two_pixels_avx2(in[2 * k] + 3 * x, in[2 * k + 1] + 3 * x));
}

__attribute__((target("avx2"))) void
filter_group(const GroupPixel* pixels, uchar* const out[group_rows], const AxisTaps& axis) {
    for (size_t i = 0; i < axis.taps.size(); ++i) {
        __m256 sums[row_pairs];
#pragma GCC unroll 8
        for (__m256& sum : sums)
            sum = _mm256_setzero_ps();
        for (const Tap& tap : axis.taps[i]) {
            const __m256 weight = _mm256_set1_ps(tap.weight);
            const float* lanes = pixels[tap.index].lanes;
            // Unrolled, so that the sums stay in registers.
#pragma GCC unroll 8
            for (int k = 0; k < row_pairs; ++k)
                sums[k] =
                    _mm256_add_ps(sums[k], _mm256_mul_ps(weight, _mm256_load_ps(lanes + 8 * k)));
        }
        for (int k = 0; k < row_pairs; ++k)
            store_pixel_pair(to_bytes_avx2(sums[k]), out[2 * k] + 3 * i, out[2 * k + 1] + 3 * i);
    }
}

__attribute__((target("avx2"))) void horizontal_pass_avx2(const QImage& source, QImage& out,
                                                          const AxisTaps& axis) {
    const int height = source.height();
    const int row_bytes = 3 * source.width();
    // The last source row may end the image's memory; it is read from a copy
    // with a spare byte, and rows missing from the last group are stand-ins
    // written to scratch.
    std::vector<uchar> last_row(row_bytes + 4);
    std::memcpy(last_row.data(), source.constScanLine(height - 1), row_bytes);
    std::vector<uchar> scratch(3 * out.width() + 4);
    std::vector<GroupPixel> pixels(source.width());
    for (int y = 0; y < height; y += group_rows) {
        const uchar* in[group_rows];
        uchar* row[group_rows];
        for (int k = 0; k < group_rows; ++k) {
            const int yk = y + k;
            in[k] = yk < height - 1 ? source.constScanLine(yk) : last_row.data();
            row[k] = yk < height ? out.scanLine(yk) : scratch.data();
        }
        widen_group(in, source.width(), pixels.data());
        filter_group(pixels.data(), row, axis);
    }
}

__attribute__((target("avx2"))) __m256 widen_8_bytes(const uchar* p) {
    const __m128i eight = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    return _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(eight));
}

__attribute__((target("avx2"))) void store_32_bytes(const __m256 sums[4], uchar* p) {
    const __m256i ab = _mm256_packus_epi32(to_bytes_avx2(sums[0]), to_bytes_avx2(sums[1]));
    const __m256i cd = _mm256_packus_epi32(to_bytes_avx2(sums[2]), to_bytes_avx2(sums[3]));
    const __m256i bytes = _mm256_packus_epi16(ab, cd);
    // The packs work within 128-bit halves; put the 4-byte groups back in order.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_permutevar8x32_epi32(bytes, order));
}

__attribute__((target("avx2"))) void vertical_pass_avx2(const QImage& in, QImage& out,
                                                        const AxisTaps& axis) {
    const int count = 3 * out.width();
    const int blocks = count / 32;
    const std::vector<const uchar*> rows = row_pointers(in);
    for (int y = 0; y < out.height(); ++y) {
        const std::vector<Tap>& taps = axis.taps[y];
        uchar* row = out.scanLine(y);
        for (int b = 0; b < blocks; ++b) {
            __m256 sums[4] = {_mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps(),
                              _mm256_setzero_ps()};
            for (const Tap& tap : taps) {
                const __m256 weight = _mm256_set1_ps(tap.weight);
                const uchar* bytes = rows[tap.index] + 32 * b;
#pragma GCC unroll 4
                for (int k = 0; k < 4; ++k)
                    sums[k] =
                        _mm256_add_ps(sums[k], _mm256_mul_ps(weight, widen_8_bytes(bytes + 8 * k)));
            }
            store_32_bytes(sums, row + 32 * b);
        }
        vertical_row_plain(rows, taps, row, 32 * blocks, count);
    }
}

bool has_avx2() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}

} // namespace

AxisTaps lanczos_taps(int source_length, int target_length) {
    AxisTaps axis;
    if (source_length <= 0 || target_length <= 0)
        return axis;
    const bool single_target = target_length == 1 && source_length > 1;
    axis.scale = source_length == 1 || single_target
                     ? static_cast<double>(target_length) / source_length
                     : static_cast<double>(target_length - 1) / (source_length - 1);
    const bool shrinking = axis.scale < 1;
    const double stretch = shrinking ? 1 / axis.scale : 1;
    axis.window = shrinking ? lanczos_radius / axis.scale : lanczos_radius;
    axis.taps.reserve(target_length);
    for (int i = 0; i < target_length; ++i) {
        const double centre = single_target ? (source_length - 1) / 2.0 : i / axis.scale;
        axis.taps.push_back(taps_around(centre, axis.window, stretch, source_length));
    }
    return axis;
}

ResampleResult resample(const QImage& source, QSize target_size, ResampleCode code) {
    if (source.width() <= 0 || source.height() <= 0)
        return {{}, QStringLiteral("Source bitmap too small")};
    if (target_size.width() <= 0 || target_size.height() <= 0)
        return {};
    const QImage in = source.convertToFormat(picture_format);
    QImage between(target_size.width(), in.height(), picture_format);
    QImage out(target_size, picture_format);
    if (in.isNull() || between.isNull() || out.isNull())
        return {}; // out of memory: nothing to show
    const AxisTaps columns = lanczos_taps(in.width(), target_size.width());
    const AxisTaps rows = lanczos_taps(in.height(), target_size.height());
    if (code == ResampleCode::fastest && has_avx2()) {
        horizontal_pass_avx2(in, between, columns);
        vertical_pass_avx2(between, out, rows);
    } else {
        horizontal_pass_plain(in, between, columns);
        vertical_pass_plain(between, out, rows);
    }
    return {out, {}};
}
