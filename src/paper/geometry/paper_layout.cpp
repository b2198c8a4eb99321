/*
 * Computes every rectangle of a text paper from its width, height and bar height. The title bar
 * buttons are chained leftwards from the close button, and the title fills the space up to the
 * script button. The same geometry also serves painting (edge_line_pixels), the window mask
 * (shape_region), and the title and drag helpers.
 */
#include "paper_layout.h"

#include <QFontMetrics>

#include <algorithm>

namespace {

constexpr int button_size = 11;
constexpr int script_button_width = 9;
constexpr int button_gap = 2;
constexpr int title_left = 18;

// Rectangles are described by their edges with right and bottom exclusive. A
// rolled-up paper is only as high as its bar, which would give the body and
// the text negative heights; those become empty instead.
QRect rect_between(int left, int top, int right, int bottom) {
    return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

QRect button_at(int left, int width, int bar_height) {
    // Centres the 11-pixel button one pixel low in the bar: a bar of 17 gives a top of (17 - 11) /
    // 2 + 1 = 4.
    const int top = (bar_height - button_size) / 2 + 1;
    return QRect(left, top, width, button_size);
}

// From the close button leftwards, each button sits two pixels left of the
// previous one.
QRect button_left_of(const QRect& right_neighbour, int width, int bar_height) {
    return button_at(right_neighbour.left() - button_gap - width, width, bar_height);
}

QPolygon shape_polygon(int w, int h) {
    return QPolygon(
        {{0, 0}, {0, h - 1}, {1, h - 1}, {1, h}, {w, h}, {w, 1}, {w - 1, 1}, {w - 1, 0}});
}

} // namespace

PaperGeometry lay_out_paper(int width, int height, int bar_height) {
    const int w = width;
    const int h = height;
    const int b = bar_height;
    PaperGeometry g;
    g.width = w;
    g.height = h;
    g.bar_height = b;
    g.body = rect_between(0, b, w, h);
    g.title_bar = rect_between(0, 0, w, b);
    g.corner_grip = {rect_between(w - 6, h - 3, w - 1, h - 1),
                     rect_between(w - 3, h - 6, w - 1, h - 1)};
    g.bottom_edge = QLine(0, h - 1, w - 1, h - 1);
    g.right_edge = QLine(w - 1, h - 1, w - 1, 0);

    g.btn_close = button_at(w - 4 - button_size, button_size, b);
    g.btn_up = button_left_of(g.btn_close, button_size, b);
    g.btn_exp = button_left_of(g.btn_up, button_size, b);
    // For width 200 the buttons start at 185 (close), 172, 159 and 148, where the script button is
    // 9 pixels wide.
    g.btn_scr = button_left_of(g.btn_exp, script_button_width, b);
    g.btn_lock = button_at(4, button_size, b);

    // Two thirds of the bar, rounded: a bar of 17 gives 11. The label then starts at row 3 and is
    // 148 - 18 - 2 = 128 wide for width 200.
    g.title_font_cell_height = qRound(2.0 * b / 3.0);
    const int label_height = g.title_font_cell_height;
    const int label_width = std::max(0, g.btn_scr.left() - title_left - button_gap);
    g.label1 = QRect(title_left, (b - label_height) / 2, label_width, label_height);

    g.memo1 = rect_between(5, b + 4, w - 5, h - 5);
    g.shape = shape_polygon(w, h);
    return g;
}

QRect edge_line_pixels(const QLine& line) {
    if (line.p1() == line.p2())
        return QRect();
    const QPoint step(qBound(-1, line.dx(), 1), qBound(-1, line.dy(), 1));
    const QPoint a = line.p1();
    // Stepping back one pixel toward p1 leaves the end point out. QRect built from two points
    // includes both corners, so the bottom line of a 200-wide paper covers x 0 to 198.
    const QPoint b = line.p2() - step;
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

QRegion shape_region(const PaperGeometry& geometry) {
    return QRegion(geometry.shape, Qt::WindingFill);
}

std::optional<QString> title_label_text(const QString& title, bool rolled,
                                        const std::optional<QString>& first_text_line) {
    if (!title.isEmpty())
        return title;
    // Pictures in the line have no letters to show.
    if (rolled && first_text_line)
        return QString(*first_text_line).remove(QChar::ObjectReplacementCharacter);
    return std::nullopt;
}

QFont title_label_font(int cell_height) {
    QFont font(QStringLiteral("Verdana"));
    font.setBold(true);
    int size = std::max(1, cell_height);
    font.setPixelSize(size);
    // Shrinks one pixel at a time until the measured height fits. A cell_height of 0 or less still
    // gives a 1-pixel font.
    while (size > 1 && QFontMetrics(font).height() > cell_height)
        font.setPixelSize(--size);
    return font;
}

bool starts_title_drag(QPoint pos, const PaperGeometry& geometry, bool locked) {
    return !locked && pos.y() < geometry.bar_height && pos.x() < geometry.btn_scr.left();
}
