#include "picture_sprites.h"

#include "resample.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <span>

namespace {

void set_grey(QImage& image, int x, int y, int level) {
    image.setPixel(x, y, qRgb(level, level, level));
}

// The shadow ring's alpha `distance` pixels in from its outer edge.
int ring_alpha(std::span<const int> ramp, int distance) {
    return distance < int(ramp.size()) ? ramp[size_t(distance)] : 255;
}

QImage make_border_sprite() {
    constexpr int size = 60;
    constexpr int top_ramp[] = {4, 13, 24, 41, 61};
    constexpr int side_ramp[] = {4, 12, 23, 39, 58, 81};
    constexpr int bottom_ramp[] = {4, 13, 24, 41, 61, 86, 115};
    QImage sprite(size, 2 * size, picture_format);
    sprite.fill(QColor(28, 27, 26));
    for (int y = 0; y < size; ++y) {
        const int row = std::min(ring_alpha(top_ramp, y), ring_alpha(bottom_ramp, size - 1 - y));
        for (int x = 0; x < size; ++x) {
            const int column =
                std::min(ring_alpha(side_ramp, x), ring_alpha(side_ramp, size - 1 - x));
            // The product fades the corners off smoothly and leaves the edges
            // their own ramp, since the other factor is 255 there.
            set_grey(sprite, x, size + y, (row * column + 127) / 255);
        }
    }
    return sprite;
}

constexpr int pin_width = 33;
constexpr int pin_rows = 31;

// The head is an ellipse over columns 5 to 28 and rows 1 to 16.
constexpr double head_x = 17.0, head_y = 9.0, head_rx = 12.0, head_ry = 8.0;

// How much of the pixel the head covers, on a 4 x 4 grid of samples.
int head_coverage(int x, int y) {
    int inside = 0;
    for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
            const double dx = (x + (sx + 0.5) / 4 - head_x) / head_rx;
            const double dy = (y + (sy + 0.5) / 4 - head_y) / head_ry;
            inside += dx * dx + dy * dy <= 1;
        }
    return (inside * 255 + 8) / 16;
}

// The head's colour lit as a dome from the upper left, with a glint.
QRgb shaded_head(QRgb base, int x, int y) {
    const double nx = (x + 0.5 - head_x) / head_rx;
    const double ny = (y + 0.5 - head_y) / head_ry;
    const double nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
    const double diffuse = std::max(0.0, -0.45 * nx - 0.6 * ny + 0.66 * nz);
    const double glint = 180 * std::pow(diffuse, 24);
    const auto channel = [&](int c) {
        return std::clamp(int(c * (0.35 + 0.75 * diffuse) + glint), 0, 255);
    };
    return qRgb(channel(qRed(base)), channel(qGreen(base)), channel(qBlue(base)));
}

QImage make_pin_sprite() {
    const QRgb heads[] = {qRgb(46, 160, 67), qRgb(232, 196, 38), qRgb(236, 236, 230),
                          qRgb(206, 44, 44)};
    // The needle is steel: light in the middle, darker on the shaded side.
    constexpr int needle_left = 16;
    constexpr int needle_greys[] = {170, 215, 125};
    QImage sprite(pin_width * 4, 2 * pin_rows, picture_format);
    sprite.fill(Qt::black);
    for (int pin = 0; pin < 4; ++pin) {
        const int left = pin * pin_width;
        for (int y = 0; y < pin_rows; ++y)
            for (int x = 0; x < pin_width; ++x) {
                const int coverage = head_coverage(x, y);
                if (coverage == 0)
                    continue;
                sprite.setPixel(left + x, y, shaded_head(heads[pin], x, y));
                set_grey(sprite, left + x, pin_rows + y, coverage);
            }
        for (int y = 17; y <= 18; ++y)
            for (int i = 0; i < 3; ++i) {
                set_grey(sprite, left + needle_left + i, y, needle_greys[i]);
                set_grey(sprite, left + needle_left + i, pin_rows + y, 255);
            }
    }
    return sprite;
}

QImage make_pin_shadow_sprite() {
    constexpr int centre = 16;
    constexpr int first_row = 3, last_row = 30;
    QImage sprite(pin_width, 2 * pin_rows, picture_format);
    sprite.fill(Qt::black);
    for (int y = 0; y < pin_rows; ++y)
        for (int x = 0; x < pin_width; ++x) {
            const double dx = x - centre, dy = y - centre;
            // Darker under the pin, lighter towards the rim.
            const double rim = std::min(1.0, std::hypot(dx, dy) / centre);
            set_grey(sprite, x, y, int(std::lround(62 + 26 * rim)));
            if (y < first_row || y > last_row)
                continue;
            // A Gaussian oval: 245 in the middle, 1 or 2 at its top and bottom rows.
            const double falloff = dx * dx / 60.0 + dy * dy / 35.0;
            set_grey(sprite, x, pin_rows + y, int(std::lround(245 * std::exp(-falloff))));
        }
    return sprite;
}

// A framed landscape with an arrow dropping into it.
void draw_drop_icon(QPainter& painter, QPointF centre) {
    const QColor ink(128, 128, 128);
    painter.setPen(QPen(ink, 2));
    painter.setBrush(Qt::NoBrush);
    const QRectF frame(centre.x() - 24, centre.y() - 12, 48, 34);
    painter.drawRoundedRect(frame, 3, 3);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawEllipse(QPointF(frame.right() - 10, frame.top() + 9), 4, 4);
    QPainterPath hills;
    hills.moveTo(frame.left() + 4, frame.bottom() - 4);
    hills.lineTo(frame.left() + 18, frame.top() + 14);
    hills.lineTo(frame.left() + 28, frame.bottom() - 12);
    hills.lineTo(frame.left() + 34, frame.bottom() - 18);
    hills.lineTo(frame.right() - 4, frame.bottom() - 4);
    hills.closeSubpath();
    painter.drawPath(hills);
    QPainterPath arrow;
    const double x = centre.x();
    const double tip = frame.top() + 6;
    arrow.moveTo(x - 4, tip - 26);
    arrow.lineTo(x + 4, tip - 26);
    arrow.lineTo(x + 4, tip - 12);
    arrow.lineTo(x + 10, tip - 12);
    arrow.lineTo(x, tip);
    arrow.lineTo(x - 10, tip - 12);
    arrow.lineTo(x - 4, tip - 12);
    arrow.closeSubpath();
    painter.setPen(QPen(QColor(236, 236, 236), 2));
    painter.setBrush(QColor(90, 90, 90));
    painter.drawPath(arrow);
}

QImage make_placeholder_picture() {
    QImage canvas(197, 133, QImage::Format_RGB32);
    canvas.fill(QColor(236, 236, 236));
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    draw_drop_icon(painter, QPointF(98.5, 56));
    // Text needs the font database, which only a GUI application has; the
    // icon alone still asks for a picture without one. Any installed font
    // will do: the style hint picks whatever sans serif face there is.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QFont font;
        font.setStyleHint(QFont::SansSerif);
        font.setPixelSize(14);
        painter.setFont(font);
        painter.setPen(QColor(90, 90, 90));
        painter.drawText(QRect(0, 88, 197, 36), Qt::AlignCenter,
                         QStringLiteral("Drop a picture here"));
    }
    painter.end();
    return canvas.convertToFormat(picture_format);
}

} // namespace

const QImage& border_sprite() {
    static const QImage sprite = make_border_sprite();
    return sprite;
}

const QImage& pin_sprite() {
    static const QImage sprite = make_pin_sprite();
    return sprite;
}

const QImage& pin_shadow_sprite() {
    static const QImage sprite = make_pin_shadow_sprite();
    return sprite;
}

const QImage& placeholder_picture() {
    static const QImage picture = make_placeholder_picture();
    return picture;
}
