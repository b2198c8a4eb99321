#pragma once

#include <QFont>
#include <QLine>
#include <QPolygon>
#include <QRect>
#include <QRegion>
#include <QString>

#include <array>
#include <optional>

// Where everything of a text paper sits for a given window size and title bar
// height B. The window applies it in apply_layout; keeping it free of widgets
// lets the tests and the benchmark check every pixel without a window.
struct PaperGeometry {
    int width = 0;
    int height = 0;
    int bar_height = 0;

    QRect body;      // below the title bar, filled with paper_color
    QRect title_bar; // the top B rows, filled with bar_color
    // An L of two-pixel bars in the bottom-right corner, in bar_color.
    std::array<QRect, 2> corner_grip;
    // The one-pixel edge lines in edge_color. p2 is an end point that is NOT
    // drawn: the bottom line stops before the corner, which the right line
    // starts from, and the right line stops before the top row.
    QLine bottom_edge;
    QLine right_edge;

    // Title bar buttons. btn_close is the invisible position reference; the
    // visible btn_close3 takes the same rectangle. btn_scr keeps its place
    // while hidden, so the title's width does not depend on a script.
    QRect btn_lock;
    QRect btn_scr;
    QRect btn_exp;
    QRect btn_up;
    QRect btn_close;

    QRect label1; // the title
    int title_font_cell_height = 0;

    QRect memo1; // the text

    // The window shape: the full rectangle less its bottom-left and top-right
    // corner pixels, to be used with Qt::WindingFill.
    QPolygon shape;
};

PaperGeometry lay_out_paper(int width, int height, int bar_height);

// The pixels a one-pixel edge line covers, its end point left out.
QRect edge_line_pixels(const QLine& line);

// The shape polygon as the region for the window's mask.
QRegion shape_region(const PaperGeometry& geometry);

// What the title label shows, or nothing when it is hidden. A rolled-up paper
// without a title shows its first text line instead, so the user still sees
// which note it is. first_text_line is nothing when the text has no lines
// (an empty document has none, as the text control counts them).
std::optional<QString> title_label_text(const QString& title, bool rolled,
                                        const std::optional<QString>& first_text_line);

// Verdana bold sized so that its cell (ascent plus descent) fits in
// cell_height pixels, as large as possible; Qt sizes fonts by the em, not by
// the cell, so the size is found by measuring.
QFont title_label_font(int cell_height);

// Whether a left-button press at pos (window coordinates) drags the paper by
// its title bar: in the bar, left of the script button, and only when unlocked.
bool starts_title_drag(QPoint pos, const PaperGeometry& geometry, bool locked);
