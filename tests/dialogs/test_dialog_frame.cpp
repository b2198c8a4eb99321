/*
 * Checks the geometry helpers and the self-drawn frame of the program's dialogs. Placement is
 * tested as pure rectangle arithmetic through data rows. The caption tests build a real QDialog,
 * call frame_dialog on it and then look up the DialogCaption child that the call installs. The
 * close box test goes through run_modal, so a box that did not end the dialog fails after the
 * timeout instead of hanging.
 */
#include "dialog_frame.h"
#include "modal_dialog.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

// The frame the program's dialogs draw themselves: their own title bar, and
// their place on the screen.
class TestDialogFrame : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void place_in_work_area_data();
    void place_in_work_area();
    void place_beside_data();
    void place_beside();
    void caption_follows_the_title();
    void close_box_rejects();
    void dragging_the_caption_moves_the_dialog();
};

// Each row expects the wanted size centred in the work area and cut down to it where it is larger.
// For "centred", (1280-548)/2 = 366 and (800-562)/2 = 119. For "320 pixels high", the height 562
// becomes 320 at the area's top y of 24.
void TestDialogFrame::place_in_work_area_data() {
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<QRect>("work_area");
    QTest::addColumn<QRect>("place");
    QTest::newRow("centred") << QSize(548, 562) << QRect(0, 0, 1280, 800)
                             << QRect(366, 119, 548, 562);
    QTest::newRow("below a panel")
        << QSize(100, 100) << QRect(0, 30, 300, 200) << QRect(100, 80, 100, 100);
    QTest::newRow("320 pixels high")
        << QSize(548, 562) << QRect(0, 24, 1024, 320) << QRect(238, 24, 548, 320);
    QTest::newRow("smaller every way")
        << QSize(548, 562) << QRect(10, 20, 400, 300) << QRect(10, 20, 400, 300);
    // Centring counts from the work area's own origin, not from 0: 1280 + (1920-200)/2 = 2140.
    QTest::newRow("second screen")
        << QSize(200, 100) << QRect(1280, 0, 1920, 1080) << QRect(2140, 490, 200, 100);
}

void TestDialogFrame::place_in_work_area() {
    QFETCH(QSize, wanted);
    QFETCH(QRect, work_area);
    QFETCH(QRect, place);
    QCOMPARE(::place_in_work_area(wanted, work_area), place);
}

// The rows expect the dialog beside the paper, at its top, where a side leaves room, otherwise
// below or above it, otherwise centred. "kept within the bottom" moves y from 700 up to 800-200 =
// 600. "no room around" centres at (1280-300)/2 = 490 and 30+(770-200)/2 = 315.
void TestDialogFrame::place_beside_data() {
    QTest::addColumn<QRect>("paper");
    QTest::addColumn<QRect>("place");
    // A 300 x 200 dialog on a 1280 x 800 work area below a 30-pixel panel.
    QTest::newRow("right of the paper") << QRect(100, 100, 200, 150) << QRect(300, 100, 300, 200);
    QTest::newRow("kept within the bottom")
        << QRect(100, 700, 200, 80) << QRect(300, 600, 300, 200);
    QTest::newRow("left of a paper at the right edge")
        << QRect(1100, 100, 180, 150) << QRect(800, 100, 300, 200);
    QTest::newRow("below a paper as wide as the screen")
        << QRect(0, 40, 1280, 100) << QRect(0, 140, 300, 200);
    QTest::newRow("above a wide paper at the bottom")
        << QRect(0, 600, 1280, 190) << QRect(0, 400, 300, 200);
    QTest::newRow("no room around: centred")
        << QRect(0, 30, 1280, 770) << QRect(490, 315, 300, 200);
}

void TestDialogFrame::place_beside() {
    QFETCH(QRect, paper);
    QFETCH(QRect, place);
    // Every row uses the same 300 x 200 dialog and the same work area below a 30-pixel panel,
    // ending at y 800.
    QCOMPARE(::place_beside(QSize(300, 200), paper, QRect(0, 30, 1280, 770)), place);
}

void TestDialogFrame::caption_follows_the_title() {
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("setting"));
    frame_dialog(&dialog);
    auto* caption = dialog.findChild<DialogCaption*>();
    QVERIFY(caption);
    QCOMPARE(caption->title()->text(), QStringLiteral("setting"));
    // The caption must follow a later title change as well, not only copy the title once when
    // frame_dialog runs.
    dialog.setWindowTitle(QStringLiteral("Einstellungen"));
    QCOMPARE(caption->title()->text(), QStringLiteral("Einstellungen"));
    QVERIFY(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

void TestDialogFrame::close_box_rejects() {
    QDialog dialog;
    // With the second argument true, the test expects the caption to offer a close box, and
    // clicking it must end the modal run as Rejected.
    frame_dialog(&dialog, true);
    QToolButton* close_box = dialog.findChild<DialogCaption*>()->close_box();
    QVERIFY(close_box);
    QCOMPARE(run_modal(dialog, [close_box] { close_box->click(); }), int(QDialog::Rejected));
}

void TestDialogFrame::dragging_the_caption_moves_the_dialog() {
    QDialog dialog;
    frame_dialog(&dialog);
    dialog.setGeometry(100, 100, 300, 200);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* caption = dialog.findChild<DialogCaption*>();
    // The press at (50, 10) followed by a move to (90, 40) drags by (40, 30), so the dialog at
    // (100, 100) must end at (140, 130).
    QTest::mousePress(caption, Qt::LeftButton, {}, QPoint(50, 10));
    // The move is built by hand so that it reports the left button as held while no button
    // changes.
    QMouseEvent move(QEvent::MouseMove, QPointF(90, 40), caption->mapToGlobal(QPointF(90, 40)),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(caption, &move);
    QTest::mouseRelease(caption, Qt::LeftButton, {}, QPoint(90, 40));
    QCOMPARE(dialog.pos(), QPoint(140, 130));
}

QTEST_MAIN(TestDialogFrame)
#include "test_dialog_frame.moc"
