#pragma once

#include "color_ref.h"

#include <array>
#include <optional>

// The five colours of a text paper, in the order of the paper file's header.
struct PaperColors {
    quint32 paper_color;
    quint32 bar_color;
    quint32 font_color;
    quint32 title_color;
    quint32 edge_color;

    friend bool operator==(const PaperColors&, const PaperColors&) = default;
};

// One entry of the paper menu's colour list; its index is the item's position
// in that menu and the value of ini_defaultpapercolor that picks it.
struct PaperColorSet {
    const char* name;
    PaperColors colors;
};

inline constexpr quint32 paper_font_color = rgb(56, 57, 56);
inline constexpr quint32 paper_edge_color = rgb(157, 157, 155);

inline constexpr std::array<PaperColorSet, 5> paper_color_sets{{
    {"Red",
     {rgb(255, 225, 229), rgb(249, 175, 172), paper_font_color, rgb(140, 71, 68),
      paper_edge_color}},
    {"Yellow",
     {rgb(255, 247, 171), rgb(255, 201, 84), paper_font_color, rgb(129, 87, 33), paper_edge_color}},
    {"Green",
     {rgb(221, 252, 208), rgb(170, 224, 149), paper_font_color, rgb(65, 135, 51),
      paper_edge_color}},
    {"Blue",
     {rgb(210, 254, 254), rgb(146, 226, 248), paper_font_color, rgb(71, 128, 143),
      paper_edge_color}},
    {"Gray",
     {rgb(239, 239, 236), rgb(205, 204, 203), paper_font_color, rgb(112, 112, 112),
      paper_edge_color}},
}};

// A brand-new paper looks yellow, but its bar is a shade darker than the
// menu's "Yellow" bar; papers read with broken colour fields fall back to it too.
inline constexpr PaperColors new_paper_colors{rgb(255, 247, 171), rgb(255, 198, 75),
                                              paper_font_color, rgb(129, 87, 33), paper_edge_color};

// The colour set at a menu index, or nothing for an index outside the menu
// (a new paper then keeps new_paper_colors).
std::optional<PaperColors> paper_color_set(int index);

// The colours a paper shows at `opacity` (0 … 1) over a background of
// `behind`, for desktops that cannot blend windows: each channel mixed,
// rounded to the nearest integer, halves to even.
PaperColors blended_colors(const PaperColors& colors, quint32 behind, double opacity);
