#include "hue_colors.h"

#include <algorithm>
#include <cmath>

int round_half_even(double value) {
    // The default floating-point rounding mode rounds to nearest, ties to even.
    return static_cast<int>(std::nearbyint(value));
}

quint32 hsv_to_rgb(int hue, int saturation, int value) {
    if (saturation == 0)
        return rgb(value, value, value);
    const int e = 6 * hue;
    const int f = e % 360;
    const int sector = e / 360;
    // The integer products are exact; every division is a floating-point one.
    const int p = round_half_even((255 - saturation) * value / 255.0);
    const int q = round_half_even((255 - saturation * f / 360.0) * value / 255.0);
    const int t = round_half_even((255 - saturation * (360 - f) / 360.0) * value / 255.0);
    switch (sector) {
    case 0:
        return rgb(value, t, p);
    case 1:
        return rgb(q, value, p);
    case 2:
        return rgb(p, value, t);
    case 3:
        return rgb(p, q, value);
    case 4:
        return rgb(t, p, value);
    default:
        return rgb(value, p, q);
    }
}

Hsv rgb_to_hsv(int red, int green, int blue) {
    const int mx = std::max({red, green, blue});
    const int mn = std::min({red, green, blue});
    Hsv hsv;
    hsv.value = mx;
    if (mx == mn)
        return hsv; // a grey: no hue, no saturation (black would divide by zero)
    const double range = mx - mn;
    // Green is tested first, so a largest channel shared by green and another
    // channel takes the green branch.
    if (mx == green)
        hsv.hue = round_half_even((blue - red) / range * 60 + 120);
    else if (mx == blue)
        hsv.hue = round_half_even((red - green) / range * 60 + 240);
    else if (blue > green)
        hsv.hue = round_half_even((green - blue) / range * 60 + 360);
    else
        hsv.hue = round_half_even((green - blue) / range * 60);
    hsv.saturation = round_half_even(range / mx * 255);
    return hsv;
}

Hsv rgb_to_hsv(quint32 color) {
    return rgb_to_hsv(int(color & 0xff), int(color >> 8 & 0xff), int(color >> 16 & 0xff));
}

PaperColors hue_colors(int hue, const PaperColors& colors) {
    PaperColors result = colors;
    result.bar_color = hsv_to_rgb(hue, 128, 247);
    result.title_color = hsv_to_rgb(hue, 153, 128);
    result.paper_color = hsv_to_rgb(hue, 38, 255);
    return result;
}

int strip_hue(int x, int width) {
    return round_half_even(double(x) / width * 356);
}

int wheel_position(int position, int delta, bool shift) {
    return position + round_half_even(delta / 30.0) * (shift ? 10 : 1);
}
