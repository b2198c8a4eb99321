/*
 * Gives the program's dialogs a frame of their own and works out where they go on screen.
 * frame_dialog turns a dialog into a frameless tool window and nests a bordered widget holding a
 * DialogCaption above an empty layout that the caller fills. framed_size adds that same border and
 * caption height to a contents size, so the two must change together. The caption follows the
 * dialog's title and moves the window on a left-button drag, through the window manager where it
 * can. place_beside tries four spots around a rectangle and falls back to place_in_work_area.
 */
#include "dialog_frame.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace {

// Used both as the caption's fixed height and in framed_size, so changing it here keeps the two in
// step.
constexpr int caption_height = 20;
// Width of the line DialogBorder paints, and also the inner layout's margin that keeps the caption
// and contents off that line.
constexpr int border_width = 1;

// A line around the dialog, in place of the window manager's border.
class DialogBorder : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::Dark));
        // Shrunk by one on the right and bottom because a one-pixel pen on rect() would put the
        // right and bottom edges one pixel outside the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

} // namespace

DialogCaption::DialogCaption(QDialog* dialog, bool close_box) : QWidget(dialog) {
    setObjectName(QStringLiteral("caption"));
    setFixedHeight(caption_height);
    setAutoFillBackground(true);
    QPalette colours = palette();
    // setColor without a group sets every group, so the bar keeps the active highlight even while
    // the dialog is inactive.
    colours.setColor(QPalette::Window, colours.color(QPalette::Active, QPalette::Highlight));
    colours.setColor(QPalette::WindowText,
                     colours.color(QPalette::Active, QPalette::HighlightedText));
    colours.setColor(QPalette::ButtonText,
                     colours.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(colours);

    title_ = new QLabel(dialog->windowTitle(), this);
    // Clicks on the title fall through to the caption, so a drag works over the text too.
    title_->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    // The bar follows the window title, translated or set later.
    connect(dialog, &QWidget::windowTitleChanged, title_, &QLabel::setText);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 0, 2, 0);
    layout->addWidget(title_, 1);
    if (close_box) {
        close_box_ = new QToolButton(this);
        close_box_->setObjectName(QStringLiteral("close_box"));
        close_box_->setText(QStringLiteral("×"));
        close_box_->setAutoRaise(true);
        // NoFocus keeps keyboard focus in the dialog's contents when the box is clicked.
        close_box_->setFocusPolicy(Qt::NoFocus);
        close_box_->setAccessibleName(QStringLiteral("Close"));
        connect(close_box_, &QToolButton::clicked, dialog, &QDialog::reject);
        layout->addWidget(close_box_);
    }
}

void DialogCaption::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // The window manager moves the window as it moves its own title bars;
    // where it cannot, the bar moves the window itself.
    QWindow* handle = window()->windowHandle();
    if (handle && handle->startSystemMove())
        return;
    dragging_ = true;
    // The press's offset from the window's top left, kept fixed during moves so the window does
    // not jump. Example: a press at (300,200) with the window at (250,180) gives (50,20); the
    // pointer at (400,260) then puts the window at (350,240).
    drag_offset_ = event->globalPosition().toPoint() - window()->pos();
}

void DialogCaption::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_)
        window()->move(event->globalPosition().toPoint() - drag_offset_);
}

void DialogCaption::mouseReleaseEvent(QMouseEvent* event) {
    // The release of any button ends the drag.
    dragging_ = false;
    QWidget::mouseReleaseEvent(event);
}

QVBoxLayout* frame_dialog(QDialog* dialog, bool close_box) {
    // setWindowFlags replaces every flag and hides a widget that is already visible, so this must
    // run before the dialog is shown.
    dialog->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    auto* outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* border = new DialogBorder(dialog);
    outer->addWidget(border);
    auto* inner = new QVBoxLayout(border);
    // The one-pixel margin leaves the border's line uncovered by the caption and contents.
    inner->setContentsMargins(border_width, border_width, border_width, border_width);
    inner->setSpacing(0);
    inner->addWidget(new DialogCaption(dialog, close_box));
    auto* contents = new QVBoxLayout;
    contents->setContentsMargins(0, 0, 0, 0);
    // Stretch 1 gives the contents all the height the fixed-height caption leaves.
    inner->addLayout(contents, 1);
    return contents;
}

QSize framed_size(QSize contents) {
    // Example: contents of 300×200 give 302×222.
    return contents + QSize(2 * border_width, caption_height + 2 * border_width);
}

QRect place_in_work_area(QSize wanted, const QRect& work_area) {
    // boundedTo shrinks each side that is too large to the area's. Example: 800×900 in a 1000×700
    // area at the origin becomes 800×700 centred at (100,0).
    QRect place(QPoint(), wanted.boundedTo(work_area.size()));
    place.moveCenter(work_area.center());
    // An odd difference in size rounds to the top left, never out of the area.
    place.moveTopLeft(
        QPoint(std::max(place.left(), work_area.left()), std::max(place.top(), work_area.top())));
    return place;
}

QRect place_beside(QSize wanted, const QRect& beside, const QRect& work_area) {
    // Level with the paper, moved into the work area along the other axis.
    auto level = [&](int wanted_start, int length, int area_start, int area_length) {
        // The start clamped so the length ends inside the area; when the length is more than the
        // area, the max keeps the start at the area's start. Example: top 650, height 300, area 0
        // to 768 gives clamp(650, 0, 468) = 468.
        return std::clamp(wanted_start, area_start,
                          std::max(area_start, area_start + area_length - length));
    };
    const int top = level(beside.top(), wanted.height(), work_area.top(), work_area.height());
    const int left = level(beside.left(), wanted.width(), work_area.left(), work_area.width());
    // right() + 1 and bottom() + 1 because QRect's right and bottom are the last pixel inside, so
    // each candidate touches the paper without overlapping it.
    const QRect candidates[] = {
        {QPoint(beside.right() + 1, top), wanted},
        {QPoint(beside.left() - wanted.width(), top), wanted},
        {QPoint(left, beside.bottom() + 1), wanted},
        {QPoint(left, beside.top() - wanted.height()), wanted},
    };
    for (const QRect& place : candidates) {
        // contains with a rectangle requires the whole candidate inside, so a spot running off any
        // edge is passed over.
        if (work_area.contains(place))
            return place;
    }
    return place_in_work_area(wanted, work_area);
}

void keep_above_papers(QWidget* dialog) {
    // setWindowFlag changes only this flag and leaves the others as they are.
    dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);
}
