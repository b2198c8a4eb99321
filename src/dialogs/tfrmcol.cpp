/*
 * A hue picker dialog with controls placed at fixed positions. Moving the slider emits
 * valueChanged, and TrackBar1Change then recolours the target through hue_colors on every change.
 * Showing the dialog runs FormShow, which moves the slider to the hue of the target's bar colour.
 * The wheel, over the dialog or any child, goes through eventFilter or wheelEvent to
 * FormMouseWheel and then set_position. The slider bounds the value and signals only actual
 * changes.
 */
#include "tfrmcol.h"

#include "dialog_frame.h"
#include "hue_colors.h"
#include "hue_target.h"
#include "translate_window.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QWheelEvent>

namespace {

constexpr QSize strip_size{409, 6};

} // namespace

Tfrmcol::Tfrmcol(QWidget* parent) : QDialog(parent, Qt::Tool) {
    setWindowTitle(QStringLiteral("Color select"));
    QFont picker_font = font();
    picker_font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック")});
    picker_font.setPixelSize(12);
    setFont(picker_font);

    TrackBar1 = new QSlider(Qt::Horizontal, this);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    // The slider bounds set_position's value to this range, so a hue of 360 from rgb_to_hsv lands
    // on 359.
    TrackBar1->setRange(0, 359);
    TrackBar1->setTickPosition(QSlider::NoTicks);
    TrackBar1->setAccessibleName(QStringLiteral("Hue"));
    // The groove's ends line up with the strip's ends below it.
    TrackBar1->setGeometry(4, 6, 429, 22);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(QRect(QPoint(14, 30), strip_size));
    Image1->setPixmap(spectrum()); // the same for every use, so drawn once

    Label1 = new QLabel(QStringLiteral("0"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(14, 52, 60, 22);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(270, 50, 75, 26);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(352, 50, 75, 26);

    // QSlider emits valueChanged only when the value really changes. Setting the current hue again
    // therefore does not recolour the paper.
    connect(TrackBar1, &QSlider::valueChanged, this, &Tfrmcol::TrackBar1Change);
    connect(Button1, &QPushButton::clicked, this, &Tfrmcol::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // The wheel turns the hue anywhere over the picker, the slider included,
    // in the picker's own steps.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);

    keep_above_papers(this);
    translate_window(this);
    setFixedSize(437, 84);
    // Without a primary screen the dialog stays where the window system puts it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QPixmap Tfrmcol::spectrum() const {
    QImage strip(strip_size, QImage::Format_RGB32);
    QPainter painter(&strip);
    // Each pixel column shows the bar colour hue_colors would give that hue, at saturation 128 and
    // value 247. For example, column 204 of 409 shows hue round(204 / 409 × 356) = 178.
    for (int x = 0; x < strip.width(); ++x) {
        painter.setPen(to_qcolor(hsv_to_rgb(strip_hue(x, strip.width()), 128, 247)));
        painter.drawLine(x, 0, x, strip.height() - 1);
    }
    painter.end();
    return QPixmap::fromImage(strip);
}

void Tfrmcol::set_position(int hue) {
    TrackBar1->setValue(hue);
}

int Tfrmcol::position() const {
    return TrackBar1->value();
}

void Tfrmcol::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void Tfrmcol::FormShow() {
    // Without a target there is nothing to read the hue from, so the slider keeps its position.
    if (!target_)
        return;
    // A grey bar has no hue: the slider stays where it is and the paper keeps
    // its colours until the user moves it.
    if (const auto hue = rgb_to_hsv(target_->colors().bar_color).hue)
        set_position(*hue);
}

void Tfrmcol::TrackBar1Change(int hue) {
    Label1->setText(QString::number(hue));
    // The colours are read afresh at each step, so font and edge colours come from the paper as it
    // is now.
    if (target_)
        target_->apply_colors(hue_colors(hue, target_->colors()));
}

void Tfrmcol::FormMouseWheel(const QWheelEvent& event) {
    const QPoint angle = event.angleDelta();
    // A purely horizontal wheel or touchpad turn still moves the hue.
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    // One notch of 120 moves 4 steps, and 40 with Shift. A small delta of 15 rounds 0.5 to 0 and
    // does not move; a delta of 45 rounds 1.5 to 2.
    set_position(wheel_position(position(), delta, event.modifiers().testFlag(Qt::ShiftModifier)));
}

void Tfrmcol::wheelEvent(QWheelEvent* event) {
    // Reached for turns over the dialog's own background, where no child's filter sees them.
    FormMouseWheel(*event);
}

bool Tfrmcol::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        FormMouseWheel(*static_cast<QWheelEvent*>(event));
        return true; // the slider's own wheel steps would come on top
    }
    return QDialog::eventFilter(watched, event);
}

void Tfrmcol::Button1Click() {
    accept();
}
