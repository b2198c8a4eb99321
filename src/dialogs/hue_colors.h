#pragma once

#include "paper_colors.h"

#include <optional>

// Hue, saturation and value as the hue picker uses them: hue in degrees
// 0 … 359, saturation and value 0 … 255.
struct Hsv {
    // Nothing for a grey (all three channels equal, black and white too):
    // such a colour has no hue.
    std::optional<int> hue;
    int saturation = 0;
    int value = 0;

    friend bool operator==(const Hsv&, const Hsv&) = default;
};

// Rounds to the nearest integer, halves to the even neighbour, as all colour
// arithmetic of the program does.
int round_half_even(double value);

// The colour of a hue, saturation and value, red in the low byte.
quint32 hsv_to_rgb(int hue, int saturation, int value);

// The hue, saturation and value of a colour given by its channels 0 … 255.
// The hue may come out as 360 for reds just short of it; the picker's slider
// bounds it.
Hsv rgb_to_hsv(int red, int green, int blue);
Hsv rgb_to_hsv(quint32 color);

// The colours of a paper recoloured to a hue: bar, title and paper colours
// are derived from it, the font and edge colours are kept.
PaperColors hue_colors(int hue, const PaperColors& colors);

// The hue the spectrum strip shows in pixel column x of a strip `width`
// pixels wide. The strip stops at about 355 so its right end does not turn
// red again.
int strip_hue(int x, int width);

// The slider position after a turn of the mouse wheel by `delta` (120 is one
// standard notch): four steps per notch, ten times as many with Shift. Not
// bounded; the slider does that.
int wheel_position(int position, int delta, bool shift);
