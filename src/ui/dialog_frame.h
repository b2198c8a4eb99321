#pragma once

#include <QWidget>

class QDialog;
class QLabel;
class QToolButton;
class QVBoxLayout;

// The program's dialogs draw their own title bar: window managers give every
// window they decorate buttons to minimise and maximise it (some whatever the
// window asks for), and a dialog of ours has none of them. Dragging the bar
// moves the dialog.
class DialogCaption : public QWidget {
    Q_OBJECT
public:
    // The bar of the dialog, showing its window title; with a close box that
    // rejects the dialog when `close_box` is set.
    DialogCaption(QDialog* dialog, bool close_box);

    QLabel* title() const { return title_; }
    // Null without a close box.
    QToolButton* close_box() const { return close_box_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLabel* title_ = nullptr;
    QToolButton* close_box_ = nullptr;
    bool dragging_ = false;
    QPoint drag_offset_;
};

// Makes the dialog a frameless tool window that stays above the papers (some
// of which stay on top themselves) while it is open, with a thin border and
// its own title bar. Returns the layout for the dialog's contents.
QVBoxLayout* frame_dialog(QDialog* dialog, bool close_box = false);

// The size of a framed dialog whose contents are `contents` large.
QSize framed_size(QSize contents);

// Where a dialog `wanted` large goes: in the middle of the work area, no
// larger than it.
QRect place_in_work_area(QSize wanted, const QRect& work_area);

// Where a dialog `wanted` large goes so that it leaves `beside` (the paper
// it works on) in sight: to its right, else to its left, else below, else
// above, level with it as far as the work area allows; in the middle of the
// work area when there is no room around it.
QRect place_beside(QSize wanted, const QRect& beside, const QRect& work_area);

// Keeps a dialog whose frame is the window manager's (the platform's font,
// colour and file dialogs, message boxes) above the papers while it is open.
void keep_above_papers(QWidget* dialog);
