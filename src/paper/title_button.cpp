#include "title_button.h"

#include <QCursor>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Pictures are drawn in an 11 x 11 cell; the script button is 9 wide.
constexpr int cell = 11;

QColor ink_for(const QColor& background, bool enabled) {
    return background.darker(enabled ? 260 : 140);
}

// The pointer over the title bar buttons: a small hand pointing up with its
// index finger, drawn at twice the size so it stays sharp on dense screens.
QCursor button_cursor() {
    constexpr int scale = 2;
    QPixmap pixmap(16 * scale, 16 * scale);
    pixmap.fill(Qt::transparent);
    pixmap.setDevicePixelRatio(scale);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath hand;
    hand.setFillRule(Qt::WindingFill);
    hand.addRoundedRect(QRectF(3.5, 0.5, 3, 10), 1.5, 1.5); // index finger
    hand.addRoundedRect(QRectF(6, 5.5, 2.5, 5), 1.2, 1.2);  // folded fingers
    hand.addRoundedRect(QRectF(8.5, 6, 2.5, 5), 1.2, 1.2);
    hand.addRoundedRect(QRectF(11, 6.5, 2.5, 5), 1.2, 1.2);
    hand.addRoundedRect(QRectF(3.5, 8, 10, 7.5), 2.5, 2.5); // palm
    hand.addRoundedRect(QRectF(0.5, 7.5, 4, 3), 1.5, 1.5);  // thumb
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    painter.drawPath(hand.simplified());
    painter.end();
    return QCursor(pixmap, 5, 1);
}

} // namespace

TitleButton::TitleButton(Picture picture, const QString& hint, QWidget* parent)
    : QAbstractButton(parent), picture_(picture), background_(Qt::white) {
    setToolTip(hint);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    static const QCursor pointer = button_cursor();
    setCursor(pointer);
    resize(sizeHint());
}

void TitleButton::set_background(const QColor& color) {
    if (background_ == color)
        return;
    background_ = color;
    update();
}

QSize TitleButton::sizeHint() const {
    return QSize(picture_ == Picture::script ? 9 : cell, cell);
}

void TitleButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), background_);
    const QColor ink = ink_for(background_, isEnabled());
    switch (picture_) {
    case Picture::lock:
        paint_lock(painter, ink);
        break;
    case Picture::script:
        paint_script(painter, ink);
        break;
    case Picture::expire:
        paint_expire(painter, ink);
        break;
    case Picture::stay_on_top:
        paint_stay_on_top(painter, ink);
        break;
    case Picture::close:
        paint_close(painter, ink);
        break;
    }
}

// A padlock: shut while checked, its shackle lifted and open otherwise.
void TitleButton::paint_lock(QPainter& painter, const QColor& ink) const {
    const QRect body(2, 5, 7, 5);
    if (isChecked())
        painter.fillRect(body, ink);
    else
        painter.fillRect(body.adjusted(1, 1, -1, -1), ink.lighter(150));
    painter.setPen(ink);
    painter.drawRect(body.adjusted(0, 0, -1, -1));
    const int lift = isChecked() ? 0 : 2;
    painter.drawLine(3, 2 - lift + 2, 3, 4);
    painter.drawLine(4, 1 - lift + 2, 6, 1 - lift + 2);
    painter.drawLine(7, 2 - lift + 2, 7, isChecked() ? 4 : 2);
}

// A "run" triangle; a "stop" square while checked, that is while the script
// runs.
void TitleButton::paint_script(QPainter& painter, const QColor& ink) const {
    if (isChecked()) {
        painter.fillRect(QRect(2, 3, 5, 5), ink);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath triangle;
    triangle.moveTo(2, 2);
    triangle.lineTo(7.5, 5.5);
    triangle.lineTo(2, 9);
    triangle.closeSubpath();
    painter.fillPath(triangle, ink);
}

// A clock face, filled while an expiry date is set.
void TitleButton::paint_expire(QPainter& painter, const QColor& ink) const {
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF face(1.5, 1.5, 8, 8);
    painter.setPen(QPen(ink, 1));
    painter.setBrush(isChecked() ? QBrush(ink.lighter(170)) : Qt::NoBrush);
    painter.drawEllipse(face);
    painter.drawLine(QPointF(5.5, 5.5), QPointF(5.5, 3));
    painter.drawLine(QPointF(5.5, 5.5), QPointF(7.5, 5.5));
}

// An arrow pointing up to a bar: solid while the paper stays on top.
void TitleButton::paint_stay_on_top(QPainter& painter, const QColor& ink) const {
    painter.fillRect(QRect(2, 1, 7, 1), ink);
    QPolygon arrow({QPoint(5, 3), QPoint(9, 7), QPoint(7, 7), QPoint(7, 10), QPoint(3, 10),
                    QPoint(3, 7), QPoint(1, 7)});
    painter.setPen(ink);
    painter.setBrush(isChecked() ? QBrush(ink) : Qt::NoBrush);
    painter.drawPolygon(arrow);
}

// A cross, darker while pressed.
void TitleButton::paint_close(QPainter& painter, const QColor& ink) const {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(isDown() ? ink.darker(150) : ink, 1.6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(2.5, 2.5), QPointF(8.5, 8.5));
    painter.drawLine(QPointF(8.5, 2.5), QPointF(2.5, 8.5));
}
