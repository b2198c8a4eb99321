/*
 * Checks the hue arithmetic behind the colour picker: hsv_to_rgb and rgb_to_hsv on packed colours,
 * hue_colors, and the wheel and strip mappings. hue_colors derives a paper's bar, title and paper
 * colours from one hue. hsv_to_rgb is compared for all 360 hues against exact_hsv_colour, an
 * integer-only reference, at each saturation and value the papers use. Colours are compared
 * through channels() so that a failure prints readable red, green and blue.
 */
#include "hue_colors.h"

#include <QTest>

#include <array>

// Declared so that Hsv and PaperColors can be used as QTest data columns.
Q_DECLARE_METATYPE(Hsv)
Q_DECLARE_METATYPE(PaperColors)

class TestHueColors : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void derived_colors_data();
    void derived_colors();
    void every_hue_matches_exact_arithmetic_data();
    void every_hue_matches_exact_arithmetic();
    void zero_saturation_is_grey();
    void rgb_to_hsv_data();
    void rgb_to_hsv();
    void recolouring_keeps_font_and_edge();
    void wheel_steps_data();
    void wheel_steps();
    void strip_hues_data();
    void strip_hues();
};

namespace {

// n / d rounded to the nearest integer, halves to even, in integers only.
int exact_quotient(long long n, long long d) {
    // Callers pass a non-negative n and a positive d, for which / and % floor. For 7/2, whole is 3
    // and twice_rest 2 equals d with an odd whole, so the result rounds up to 4. For 5/2 it stays
    // at 2.
    const long long whole = n / d;
    const long long twice_rest = 2 * (n % d);
    if (twice_rest > d || (twice_rest == d && whole % 2 == 1))
        return int(whole + 1);
    return int(whole);
}

// The colour of hue, saturation and value worked out with exact fractions:
// the picker's conversion must agree with it for every hue it can show.
quint32 exact_hsv_colour(int hue, int s, int v) {
    // ramp/360 is the fraction of the way through the current sixth, so every factor stays an
    // integer. Hue 41 gives a ramp of 246.
    const int ramp = 6 * (hue % 60); // degrees into the current sixth of the circle
    const int low = exact_quotient((255LL - s) * v, 255);
    // falling is v(1 - s·f/255) and rising is v(1 - s(1-f)/255) with f = ramp/360, both scaled by
    // 255·360 to stay exact. For hue 41, saturation 38 and value 255, rising is 87468/360 ≈
    // 242.97, which rounds to 243.
    const int falling = exact_quotient((255LL * 360 - s * ramp) * v, 255LL * 360);
    const int rising = exact_quotient((255LL * 360 - s * (360 - ramp)) * v, 255LL * 360);
    // Which of value, rising, falling and low each channel takes, sixth by sixth.
    const std::array<std::array<int, 3>, 6> channels{{
        {v, rising, low},
        {falling, v, low},
        {low, v, rising},
        {low, falling, v},
        {rising, low, v},
        {v, low, falling},
    }};
    // hue/60 picks the sixth, so the hue must lie in 0 to 359. Red goes in the low byte, green in
    // the next and blue in the third.
    const auto& c = channels[hue / 60];
    return quint32(c[0]) | quint32(c[1]) << 8 | quint32(c[2]) << 16;
}

// Prints a packed colour as (red, green, blue) from its low three bytes.
QString channels(quint32 color) {
    return QStringLiteral("(%1, %2, %3)")
        .arg(color & 0xff)
        .arg(color >> 8 & 0xff)
        .arg(color >> 16 & 0xff);
}

} // namespace

// The rows fix a paper's bar colour (saturation 128, value 247), title colour (153, 128) and paper
// colour (38, 255). For the hue 0 bar, low = 127·247/255 ≈ 123.0, hence (247, 123, 123). For hue
// 41 the title and paper colours come from exact_hsv_colour.
void TestHueColors::derived_colors_data() {
    QTest::addColumn<int>("hue");
    QTest::addColumn<quint32>("bar");
    QTest::addColumn<quint32>("title");
    QTest::addColumn<quint32>("paper");
    QTest::newRow("0") << 0 << rgb(247, 123, 123) << rgb(128, 51, 51) << rgb(255, 217, 217);
    QTest::newRow("120") << 120 << rgb(123, 247, 123) << rgb(51, 128, 51) << rgb(217, 255, 217);
    QTest::newRow("200") << 200 << rgb(123, 206, 247) << rgb(51, 102, 128) << rgb(217, 242, 255);
    QTest::newRow("41") << 41 << rgb(247, 208, 123) << exact_hsv_colour(41, 153, 128)
                        << exact_hsv_colour(41, 38, 255);
}

void TestHueColors::derived_colors() {
    QFETCH(int, hue);
    QFETCH(quint32, bar);
    QFETCH(quint32, title);
    QFETCH(quint32, paper);
    QCOMPARE(channels(hsv_to_rgb(hue, 128, 247)), channels(bar));
    QCOMPARE(channels(hsv_to_rgb(hue, 153, 128)), channels(title));
    QCOMPARE(channels(hsv_to_rgb(hue, 38, 255)), channels(paper));
}

void TestHueColors::every_hue_matches_exact_arithmetic_data() {
    QTest::addColumn<int>("saturation");
    QTest::addColumn<int>("value");
    QTest::newRow("bar") << 128 << 247;
    QTest::newRow("title") << 153 << 128;
    QTest::newRow("paper") << 38 << 255;
    QTest::newRow("full") << 255 << 255;
}

void TestHueColors::every_hue_matches_exact_arithmetic() {
    QFETCH(int, saturation);
    QFETCH(int, value);
    // The message names the failing hue and gives both colours.
    for (int hue = 0; hue < 360; ++hue)
        QVERIFY2(hsv_to_rgb(hue, saturation, value) == exact_hsv_colour(hue, saturation, value),
                 qPrintable(QStringLiteral("hue %1: %2, expected %3")
                                .arg(hue)
                                .arg(channels(hsv_to_rgb(hue, saturation, value)),
                                     channels(exact_hsv_colour(hue, saturation, value)))));
}

void TestHueColors::zero_saturation_is_grey() {
    QCOMPARE(hsv_to_rgb(77, 0, 200), rgb(200, 200, 200));
    QCOMPARE(hsv_to_rgb(0, 0, 0), rgb(0, 0, 0));
}

// Saturation is 255·(max-min)/max. The hue is 60 times the difference of the other two channels
// over max-min, offset by the sector of the largest channel and rounded half to even. (0, 8, 1)
// gives 120+7.5 = 127.5, rounded to 128. (255, 0, 1) gives -0.24+360, rounded to 360 rather than
// wrapped to 0. Grey, white and black have no hue.
void TestHueColors::rgb_to_hsv_data() {
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("g");
    QTest::addColumn<int>("b");
    QTest::addColumn<Hsv>("expected");
    QTest::newRow("new paper bar") << 255 << 198 << 75 << Hsv{41, 180, 255};
    QTest::newRow("yellow takes the green branch") << 255 << 255 << 0 << Hsv{60, 255, 255};
    QTest::newRow("cyan takes the green branch") << 0 << 255 << 255 << Hsv{180, 255, 255};
    QTest::newRow("blue") << 20 << 10 << 200 << Hsv{243, 242, 200};
    QTest::newRow("magenta red side") << 200 << 10 << 100 << Hsv{332, 242, 200};
    QTest::newRow("red, almost 360") << 255 << 0 << 1 << Hsv{360, 255, 255};
    QTest::newRow("orange") << 200 << 100 << 10 << Hsv{28, 242, 200};
    QTest::newRow("127.5 rounds up to even") << 0 << 8 << 1 << Hsv{128, 255, 8};
    QTest::newRow("142.5 rounds down to even") << 0 << 8 << 3 << Hsv{142, 255, 8};
    QTest::newRow("bar of hue 200") << 123 << 206 << 247 << Hsv{200, 128, 247};
    QTest::newRow("grey") << 128 << 128 << 128 << Hsv{std::nullopt, 0, 128};
    QTest::newRow("white") << 255 << 255 << 255 << Hsv{std::nullopt, 0, 255};
    QTest::newRow("black") << 0 << 0 << 0 << Hsv{std::nullopt, 0, 0};
}

void TestHueColors::rgb_to_hsv() {
    QFETCH(int, r);
    QFETCH(int, g);
    QFETCH(int, b);
    QFETCH(Hsv, expected);
    const Hsv hsv = ::rgb_to_hsv(r, g, b);
    QCOMPARE(hsv.hue, expected.hue);
    QCOMPARE(hsv.saturation, expected.saturation);
    QCOMPARE(hsv.value, expected.value);
    // The packed-colour overload must give the same Hsv as the three-channel one.
    QCOMPARE(::rgb_to_hsv(rgb(r, g, b)), hsv);
}

void TestHueColors::recolouring_keeps_font_and_edge() {
    const PaperColors old{rgb(1, 2, 3), rgb(4, 5, 6), rgb(7, 8, 9), rgb(10, 11, 12),
                          rgb(13, 14, 15)};
    // hue_colors takes the hue as its first argument and keeps the font and edge colours of the
    // old set.
    const PaperColors recoloured = hue_colors(200, old);
    QCOMPARE(recoloured.bar_color, rgb(123, 206, 247));
    QCOMPARE(recoloured.title_color, rgb(51, 102, 128));
    QCOMPARE(recoloured.paper_color, rgb(217, 242, 255));
    QCOMPARE(recoloured.font_color, old.font_color);
    QCOMPARE(recoloured.edge_color, old.edge_color);
}

// A wheel notch of 120 moves 4 positions, or 40 with Shift, so one position is 30 units. Partial
// positions round half to even: 15 gives 0.5 and so 0, and 45 gives 1.5 and so 2. wheel_position
// does not bound its result, so 350 + 40 gives 390.
void TestHueColors::wheel_steps_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("delta");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<int>("expected");
    QTest::newRow("notch up") << 100 << 120 << false << 104;
    QTest::newRow("notch down") << 100 << -120 << false << 96;
    QTest::newRow("notch with shift") << 100 << 120 << true << 140;
    QTest::newRow("past the end with shift") << 350 << 120 << true << 390;
    QTest::newRow("half a step rounds to even 0") << 100 << 15 << false << 100;
    QTest::newRow("one and a half steps round to 2") << 100 << 45 << false << 102;
    QTest::newRow("two notches") << 0 << 240 << false << 8;
}

void TestHueColors::wheel_steps() {
    QFETCH(int, position);
    QFETCH(int, delta);
    QFETCH(bool, shift);
    QFETCH(int, expected);
    QCOMPARE(wheel_position(position, delta, shift), expected);
}

// The strip is 409 pixels wide. Its ends expect hues 0 and 355, so the right end does not reach
// 359.
void TestHueColors::strip_hues_data() {
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("expected");
    QTest::newRow("left end") << 0 << 0;
    QTest::newRow("one pixel in") << 1 << 1;
    QTest::newRow("middle") << 204 << 178;
    QTest::newRow("right end") << 408 << 355;
}

void TestHueColors::strip_hues() {
    QFETCH(int, x);
    QFETCH(int, expected);
    QCOMPARE(strip_hue(x, 409), expected);
}

QTEST_APPLESS_MAIN(TestHueColors)
#include "test_hue_colors.moc"
