/*
 * Draws pies, arcs, text and pictures onto a QImage. Each call opens its own QPainter on the
 * bitmap, and that painter ends when the call returns. Script angles are clockwise and measured to
 * the ray; parametric_degrees and qt_arc turn them into QPainter's counter-clockwise parametric
 * angles before any arc is built.
 */
#include "paper_drawing.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <cmath>

namespace {

// The arc from start over sweep degrees, in QPainter's counter-clockwise,
// parametric angles.
struct QtArc {
    double start;
    double sweep;
};

QtArc qt_arc(const QRectF& ellipse, double start, double sweep) {
    const double from = parametric_degrees(ellipse, start);
    const double to = parametric_degrees(ellipse, start + sweep);
    // Both ends are converted rather than the sweep alone, because the parametric offset changes
    // along the ellipse. Negation turns clockwise into counter-clockwise, so on a circle, start 0
    // with sweep 90 gives 0 and -90.
    return {-from, -(to - from)};
}

QPainterPath arc_path(const QRectF& ellipse, double start, double sweep) {
    const QtArc arc = qt_arc(ellipse, start, sweep);
    QPainterPath path;
    // arcMoveTo starts the path at the arc's first point; without it, arcTo would add a line from
    // the path's origin (0, 0).
    path.arcMoveTo(ellipse, arc.start);
    path.arcTo(ellipse, arc.start, arc.sweep);
    return path;
}

} // namespace

double parametric_degrees(const QRectF& ellipse, double degrees) {
    const double a = ellipse.width() / 2;
    const double b = ellipse.height() / 2;
    if (!(a > 0 && b > 0) || a == b || !std::isfinite(degrees))
        return degrees;
    // The point (a cos t, b sin t) lies on the ray at the angle where
    // tan t = (a / b) tan angle; t stays within a quarter turn of the angle,
    // so whole turns carry over.
    const double angle = qDegreesToRadians(degrees);
    // Example: width 200 and height 100 (a 100, b 50) at 45° give t = atan2(70.7, 35.4) ≈ 63.43°,
    // so 63.43 is returned, and the point (44.7, 44.7) lies on the 45° ray. For 405° the remainder
    // is again 18.43, giving 423.43.
    const double t = std::atan2(a * std::sin(angle), b * std::cos(angle));
    return degrees + qRadiansToDegrees(std::remainder(t - angle, 2 * M_PI));
}

void fill_pie(QImage& bitmap, const QColor& color, const QRectF& ellipse, double start,
              double sweep) {
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QtArc arc = qt_arc(ellipse, start, sweep);
    QPainterPath pie;
    // The path starts at the centre. arcTo adds the straight edge out to the arc's start, and
    // closeSubpath adds the edge back.
    pie.moveTo(ellipse.center());
    pie.arcTo(ellipse, arc.start, arc.sweep);
    pie.closeSubpath();
    painter.fillPath(pie, color);
}

void draw_arc(QImage& bitmap, const QColor& color, double pen_width, const QRectF& ellipse,
              double start, double sweep) {
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.strokePath(arc_path(ellipse, start, sweep), QPen(color, pen_width));
}

void draw_text(QImage& bitmap, const QString& text, const QRectF& layout, const TextLook& look) {
    // The sign of the size is dropped, and a size that rounds to 0, such as 0.4, draws nothing.
    const int pixels = qRound(qAbs(look.size));
    if (pixels <= 0 || !QFontDatabase::hasFamily(look.family))
        return;
    QFont font(look.family);
    font.setPixelSize(pixels);
    font.setBold(look.style & 1);
    font.setItalic(look.style & 2);
    font.setUnderline(look.style & 4);
    font.setStrikeOut(look.style & 8);
    const Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    const Qt::Alignment alignment =
        look.alignment >= 0 && look.alignment <= 2 ? alignments[look.alignment] : Qt::AlignLeft;

    QPainter painter(&bitmap);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(look.color);
    // An open side reaches as far as the bitmap does.
    QRectF bounds = layout;
    // Example: a 300-pixel-wide bitmap and a left edge of -50 give a width of 650, so the right
    // edge at 600 lies beyond the bitmap.
    if (bounds.width() <= 0)
        bounds.setWidth(bitmap.width() * 2 + qAbs(bounds.left()));
    if (bounds.height() <= 0)
        bounds.setHeight(bitmap.height() * 2 + qAbs(bounds.top()));
    painter.setClipRect(bounds);
    // Wrapping follows the given width, not the widened one, so an open width keeps each line
    // whole.
    const bool wraps = layout.width() > 0;
    painter.drawText(bounds, int(alignment | Qt::AlignTop) | (wraps ? Qt::TextWordWrap : 0), text);
}

void draw_picture(QImage& bitmap, const QImage& picture, const QRect& target, const QRect& source) {
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture, source);
}

void draw_turned_picture(QImage& bitmap, const QImage& picture, const QPoint& at,
                         const QPointF& centre, double angle) {
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Translating to the centre, rotating, then translating back turns the picture about that
    // point instead of the origin. With y pointing down, a positive angle turns clockwise.
    painter.translate(centre);
    painter.rotate(angle);
    painter.translate(-centre);
    painter.drawImage(at, picture);
}
