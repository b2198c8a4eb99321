#pragma once

#include <QDialog>

class HueTarget;
class QLabel;
class QPushButton;
class QSlider;

// The hue picker: one slider from 0 to 359 that recolours its target paper
// at every change of position. One picker serves the whole run; it keeps its
// position and its last target between uses, so a new use recolours only
// when the position moves. "Cancel" leaves the colours as they are: putting
// the old ones back is the caller's.
class Tfrmcol : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmcol(QWidget* parent = nullptr);

    // The paper to recolour; it must stay alive while it is the target.
    void set_target(HueTarget* target) { target_ = target; }
    HueTarget* target() const { return target_; }

    // Moves the slider, bounded to 0 … 359, recolouring the target when the
    // position changes.
    void set_position(int hue);
    int position() const;

    QSlider* TrackBar1 = nullptr;
    QLabel* Image1 = nullptr; // the hue spectrum under the slider
    QLabel* Label1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

    void FormShow();
    void TrackBar1Change(int hue);
    void FormMouseWheel(const QWheelEvent& event);
    void Button1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPixmap spectrum() const;

    HueTarget* target_ = nullptr;
};
