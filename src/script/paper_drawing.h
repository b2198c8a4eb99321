#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>

// Anti-aliased drawing on a script's bitmap (32 bits, premultiplied alpha).
// Angles are in degrees, clockwise from the x axis, as on a screen whose y
// axis points down.

// Angles on an ellipse are geometric: the arc at an angle ends where the ray
// from the centre at that angle meets the ellipse. This is the angle that
// QPainter, which measures along the ellipse's parameter (counter-clockwise,
// though), takes for the same point; circles keep their angles.
double parametric_degrees(const QRectF& ellipse, double degrees);

// Fills the pie of the ellipse in the rectangle from start over sweep degrees.
void fill_pie(QImage& bitmap, const QColor& color, const QRectF& ellipse, double start,
              double sweep);
// Draws the arc of the ellipse in the rectangle with a pen of the width.
void draw_arc(QImage& bitmap, const QColor& color, double pen_width, const QRectF& ellipse,
              double start, double sweep);

struct TextLook {
    QString family;
    double size = 0;   // the em size in pixels
    int style = 0;     // 1 bold, 2 italic, 4 underline, 8 strike-out, added
    int alignment = 0; // 0 near, 1 centre, 2 far
    QColor color;
};
// Draws the text in the rectangle, wrapped at word breaks and cut at its
// edges. A rectangle without width or height leaves the text unbounded that
// way. A family the system does not have, or no size, draws nothing.
void draw_text(QImage& bitmap, const QString& text, const QRectF& layout, const TextLook& look);

// Draws the part source of the picture into the target rectangle, scaled.
void draw_picture(QImage& bitmap, const QImage& picture, const QRect& target, const QRect& source);
// Draws the whole picture with its top-left corner at the point, turned by
// angle degrees clockwise about the centre point.
void draw_turned_picture(QImage& bitmap, const QImage& picture, const QPoint& at,
                         const QPointF& centre, double angle);
