/*
 * Tests Tfrmcol, the hue picker dialog, through the HueTarget it recolours. FakeTarget keeps the
 * colours applied and counts the calls, so a test can tell a real recolouring from none. The
 * position is changed by set_position, by the slider or by wheel events, and showing the dialog
 * first reads the hue of the target's bar. Modal runs go through run_modal, so a picker that does
 * not close fails after a timeout instead of hanging.
 */
#include "hue_colors.h"
#include "hue_target.h"
#include "modal_dialog.h"
#include "tfrmcol.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QWheelEvent>

// A paper as the picker sees it: its colours and every recolouring.
class FakeTarget : public HueTarget {
public:
    // Starts from the new-paper colours with only the bar replaced, so the bar alone decides the
    // hue the picker takes on showing.
    explicit FakeTarget(quint32 bar) : colors_(new_paper_colors) { colors_.bar_color = bar; }
    const PaperColors& colors() const override { return colors_; }
    // Each call is counted so that tests can tell a recolouring from an unchanged position.
    void apply_colors(const PaperColors& colors) override {
        colors_ = colors;
        ++applied;
    }
    PaperColors colors_;
    int applied = 0;
};

class TestTfrmcol : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void window_and_controls();
    void every_move_recolours_the_target();
    void same_position_changes_nothing();
    void position_is_bounded_data();
    void position_is_bounded();
    void showing_takes_the_hue_of_the_bar();
    void showing_on_the_same_hue_changes_nothing();
    void grey_bar_keeps_the_position_data();
    void grey_bar_keeps_the_position();
    void wheel_steps_data();
    void wheel_steps();
    void ok_and_cancel();
    void strip_shows_the_spectrum();
};

namespace {

// Sends a vertical wheel event of the given delta and modifiers to the widget's centre, straight
// to the widget rather than through the window system.
void turn_wheel(QWidget* widget, int delta, Qt::KeyboardModifiers modifiers) {
    const QPointF pos(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent wheel(pos, widget->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

} // namespace

void TestTfrmcol::window_and_controls() {
    Tfrmcol picker;
    QCOMPARE(picker.windowTitle(), QStringLiteral("Color select"));
    QCOMPARE(picker.size(), QSize(437, 84));
    QVERIFY(picker.windowFlags().testFlag(Qt::Tool));
    QCOMPARE(picker.TrackBar1->minimum(), 0);
    QCOMPARE(picker.TrackBar1->maximum(), 359);
    QCOMPARE(picker.TrackBar1->value(), 0);
    QCOMPARE(picker.TrackBar1->tickPosition(), QSlider::NoTicks);
    QCOMPARE(picker.Image1->size(), QSize(409, 6));
    QCOMPARE(picker.Label1->text(), QStringLiteral("0"));
    QCOMPARE(picker.Button1->text(), QStringLiteral("OK"));
    QVERIFY(picker.Button1->isDefault());
    QCOMPARE(picker.Button2->text(), QStringLiteral("Cancel"));
}

// Moving to 200 applies hue_colors(200) to the target once. The bar, title and paper colours
// change, while the font and edge colours keep their new-paper values, and the label shows the
// number.
void TestTfrmcol::every_move_recolours_the_target() {
    Tfrmcol picker;
    FakeTarget paper(rgb(1, 2, 3));
    picker.set_target(&paper);
    picker.set_position(200);
    QCOMPARE(paper.applied, 1);
    QCOMPARE(paper.colors_.bar_color, rgb(123, 206, 247));
    QCOMPARE(paper.colors_.title_color, rgb(51, 102, 128));
    QCOMPARE(paper.colors_.paper_color, rgb(217, 242, 255));
    QCOMPARE(paper.colors_.font_color, new_paper_colors.font_color);
    QCOMPARE(paper.colors_.edge_color, new_paper_colors.edge_color);
    QCOMPARE(picker.Label1->text(), QStringLiteral("200"));
    // Dragging the slider recolours at every step.
    picker.TrackBar1->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(paper.applied, 2);
    QCOMPARE(paper.colors_.bar_color, hsv_to_rgb(201, 128, 247));
}

void TestTfrmcol::same_position_changes_nothing() {
    Tfrmcol picker;
    FakeTarget paper(rgb(1, 2, 3));
    picker.set_target(&paper);
    // The picker starts at 0, so this is no change and applies nothing. The repeated 120 below
    // applies only once.
    picker.set_position(0);
    QCOMPARE(paper.applied, 0);
    QCOMPARE(paper.colors_.bar_color, rgb(1, 2, 3));
    picker.set_position(120);
    picker.set_position(120);
    QCOMPARE(paper.applied, 1);
}

void TestTfrmcol::position_is_bounded_data() {
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("position");
    QTest::newRow("inside") << 41 << 41;
    QTest::newRow("360 from a red bar") << 360 << 359;
    QTest::newRow("far above") << 100000 << 359;
    QTest::newRow("below") << -5 << 0;
}

// Starting from 100 makes each bounded result a real change, so the label must be updated for it
// as well. The range is 0 to 359, so a hue of 360 read from a red bar becomes 359.
void TestTfrmcol::position_is_bounded() {
    QFETCH(int, asked);
    QFETCH(int, position);
    Tfrmcol picker;
    picker.set_position(100);
    picker.set_position(asked);
    QCOMPARE(picker.position(), position);
    QCOMPARE(picker.Label1->text(), QString::number(position));
}

void TestTfrmcol::showing_takes_the_hue_of_the_bar() {
    Tfrmcol picker;
    FakeTarget paper(rgb(255, 198, 75));
    const PaperColors old = paper.colors_;
    picker.set_target(&paper);
    // Showing reads the bar's hue, 41 for (255, 198, 75), moves there and recolours once, which
    // gives the bar hsv(41, 128, 247) = (247, 208, 123). Clicking Cancel then ends the run.
    const int result = run_modal(picker, [&] {
        // Recoloured before the user touches anything.
        QCOMPARE(picker.position(), 41);
        QCOMPARE(paper.colors_.bar_color, rgb(247, 208, 123));
        QCOMPARE(paper.applied, 1);
        click(picker, "Button2");
    });
    QCOMPARE(result, int(QDialog::Rejected));
    // Cancel itself puts nothing back: that is the caller's.
    QVERIFY(paper.colors_ != old);
}

// When the bar's hue equals the current position, showing neither moves the picker nor recolours
// the target.
void TestTfrmcol::showing_on_the_same_hue_changes_nothing() {
    Tfrmcol picker;
    picker.set_position(200);
    FakeTarget paper(hsv_to_rgb(200, 128, 247));
    picker.set_target(&paper);
    picker.show();
    QCOMPARE(picker.position(), 200);
    QCOMPARE(paper.applied, 0);
}

void TestTfrmcol::grey_bar_keeps_the_position_data() {
    QTest::addColumn<quint32>("bar");
    QTest::newRow("grey") << rgb(128, 128, 128);
    QTest::newRow("black") << rgb(0, 0, 0);
    QTest::newRow("white") << rgb(255, 255, 255);
}

// A bar with no hue, whether grey, black or white, leaves the position at 77 and the target
// untouched.
void TestTfrmcol::grey_bar_keeps_the_position() {
    QFETCH(quint32, bar);
    Tfrmcol picker;
    picker.set_position(77);
    FakeTarget paper(bar);
    picker.set_target(&paper);
    picker.show();
    QCOMPARE(picker.position(), 77);
    QCOMPARE(paper.applied, 0);
    QCOMPARE(paper.colors_.bar_color, bar);
}

// Wheel events over the picker or any of its children step the position as wheel_position does,
// then bound it to 0..359. 350 with Shift stops at 359, 2 moved down one notch stops at 0, and two
// notches over a button give 108.
void TestTfrmcol::wheel_steps_data() {
    QTest::addColumn<QString>("over");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("delta");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<int>("end");
    QTest::newRow("notch up") << "picker" << 100 << 120 << false << 104;
    QTest::newRow("notch down") << "picker" << 100 << -120 << false << 96;
    QTest::newRow("notch with Shift") << "picker" << 100 << 120 << true << 140;
    QTest::newRow("Shift at 350 stops at 359") << "picker" << 350 << 120 << true << 359;
    QTest::newRow("down past 0") << "picker" << 2 << -120 << false << 0;
    QTest::newRow("over the slider, same steps") << "TrackBar1" << 100 << 120 << false << 104;
    QTest::newRow("over the strip") << "Image1" << 100 << -120 << true << 60;
    QTest::newRow("over a button") << "Button1" << 100 << 240 << false << 108;
}

void TestTfrmcol::wheel_steps() {
    QFETCH(QString, over);
    QFETCH(int, start);
    QFETCH(int, delta);
    QFETCH(bool, shift);
    QFETCH(int, end);
    Tfrmcol picker;
    picker.show();
    picker.set_position(start);
    QWidget* widget = over == "picker" ? &picker : picker.findChild<QWidget*>(over);
    QVERIFY(widget);
    turn_wheel(widget, delta, shift ? Qt::ShiftModifier : Qt::NoModifier);
    QCOMPARE(picker.position(), end);
}

// Return presses the default OK button and Escape rejects. The same picker object is run four
// times, so each modal run must leave it ready for the next.
void TestTfrmcol::ok_and_cancel() {
    Tfrmcol picker;
    QCOMPARE(run_modal(picker, [&] { click(picker, "Button1"); }), int(QDialog::Accepted));
    QCOMPARE(run_modal(picker, [&] { QTest::keyClick(&picker, Qt::Key_Return); }),
             int(QDialog::Accepted));
    QCOMPARE(run_modal(picker, [&] { QTest::keyClick(&picker, Qt::Key_Escape); }),
             int(QDialog::Rejected));
    // The picker lives on: its position stays for the next use.
    picker.set_position(12);
    QCOMPARE(run_modal(picker, [&] { click(picker, "Button2"); }), int(QDialog::Rejected));
    QCOMPARE(picker.position(), 12);
}

// Each sampled column must have the bar colour of strip_hue for its x in both the top and bottom
// rows. The middle of the last column is hue 355.
void TestTfrmcol::strip_shows_the_spectrum() {
    Tfrmcol picker;
    const QImage strip = picker.Image1->pixmap().toImage();
    QCOMPARE(strip.size(), QSize(409, 6));
    for (int x : {0, 1, 100, 204, 408})
        for (int y : {0, 5})
            QCOMPARE(strip.pixelColor(x, y), to_qcolor(hsv_to_rgb(strip_hue(x, 409), 128, 247)));
    QCOMPARE(strip.pixelColor(408, 3), to_qcolor(hsv_to_rgb(355, 128, 247)));
}

QTEST_MAIN(TestTfrmcol)
#include "test_tfrmcol.moc"
