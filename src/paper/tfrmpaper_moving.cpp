// Moving a text paper by its title bar, resizing it by its edges, rolling it
// up by a double click; every new place goes through the snapping.
#include "tfrmpaper.h"

#include "paper_host.h"
#include "paper_snap.h"
#include "settings.h"

#include <QMouseEvent>
#include <QTextEdit>

// The last argument to the snapping is true only during an edge resize; a title-bar move leaves
// drag_mode_ at none. Other papers' rectangles are looked up by this paper's creation stamp.
void Tfrmpaper::place(const QRect& proposed) {
    QRect target = proposed;
    if (host_.settings().snap)
        target = snap_to_papers(geometry(), proposed, host_.other_paper_rectangles(record_.created),
                                drag_mode_ != DragMode::none);
    setGeometry(target);
}

// Every move emits changed, whether it came from place or from anywhere else.
void Tfrmpaper::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    Q_EMIT changed();
}

// The layout is rebuilt only when the new size differs from the width and height held in
// geometry_.
void Tfrmpaper::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (geometry_.width != width() || geometry_.height != height())
        apply_layout(record_.colors, width(), height());
}

void Tfrmpaper::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const QPoint pos = event->position().toPoint();
    // A title-bar grab takes precedence over the resize zones. move_offset_ keeps the grab point
    // under the cursor: grabbed 30,5 from the frame's corner, a cursor at 530,105 places the paper
    // at 500,100.
    if (starts_title_drag(pos, geometry_, locked())) {
        moving_ = true;
        move_offset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
        return;
    }
    // A press outside every resize zone starts nothing.
    drag_mode_ = resize_zone(pos, size(), host_.settings().paper_bar_height, locked(), rolled());
    if (drag_mode_ == DragMode::none)
        return;
    // Each resize step is computed from this starting geometry and cursor, not from the previous
    // step.
    drag_start_ = {geometry(), event->globalPosition().toPoint()};
    // The text loses focus for the drag and gets it back on release.
    if (memo1->hasFocus()) {
        memo1->clearFocus();
        refocus_after_drag_ = true;
    }
}

void Tfrmpaper::mouseMoveEvent(QMouseEvent* event) {
    const QPoint cursor = event->globalPosition().toPoint();
    if (moving_) {
        place(QRect(cursor - move_offset_, size()));
        return;
    }
    if (drag_mode_ != DragMode::none) {
        const auto resized =
            resize_drag(drag_mode_, drag_start_, geometry(), cursor, minimum_size_);
        // Without a result the paper stays put, and the pointer is not updated either.
        if (!resized)
            return;
        place(*resized);
    }
    setCursor(resize_pointer(event->position().toPoint(), size(), host_.settings().paper_bar_height,
                             locked(), rolled()));
}

// Release ends a move and a resize alike; focus returns only if the text is still shown.
void Tfrmpaper::mouseReleaseEvent(QMouseEvent* event) {
    moving_ = false;
    drag_mode_ = DragMode::none;
    if (refocus_after_drag_) {
        refocus_after_drag_ = false;
        if (memo1->isVisible())
            memo1->setFocus();
    }
    QWidget::mouseReleaseEvent(event);
}

// A left double click is the same roll-up toggle that an expiry may trigger.
void Tfrmpaper::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        Image1DblClick();
}
