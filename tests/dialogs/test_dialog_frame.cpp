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
    void caption_follows_the_title();
    void close_box_rejects();
    void dragging_the_caption_moves_the_dialog();
};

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
    QTest::newRow("second screen")
        << QSize(200, 100) << QRect(1280, 0, 1920, 1080) << QRect(2140, 490, 200, 100);
}

void TestDialogFrame::place_in_work_area() {
    QFETCH(QSize, wanted);
    QFETCH(QRect, work_area);
    QFETCH(QRect, place);
    QCOMPARE(::place_in_work_area(wanted, work_area), place);
}

void TestDialogFrame::caption_follows_the_title() {
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("setting"));
    frame_dialog(&dialog);
    auto* caption = dialog.findChild<DialogCaption*>();
    QVERIFY(caption);
    QCOMPARE(caption->title()->text(), QStringLiteral("setting"));
    dialog.setWindowTitle(QStringLiteral("Einstellungen"));
    QCOMPARE(caption->title()->text(), QStringLiteral("Einstellungen"));
    QVERIFY(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

void TestDialogFrame::close_box_rejects() {
    QDialog dialog;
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
    QTest::mousePress(caption, Qt::LeftButton, {}, QPoint(50, 10));
    QMouseEvent move(QEvent::MouseMove, QPointF(90, 40), caption->mapToGlobal(QPointF(90, 40)),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(caption, &move);
    QTest::mouseRelease(caption, Qt::LeftButton, {}, QPoint(90, 40));
    QCOMPARE(dialog.pos(), QPoint(140, 130));
}

QTEST_MAIN(TestDialogFrame)
#include "test_dialog_frame.moc"
