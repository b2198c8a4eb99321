/*
 * Qt Test cases that run script calls against an editor paper and check its colours, window mask
 * and drawing bitmap. `run` executes script text, and `result` returns the script's value as a
 * string, such as "true" or "NaN". Drawing calls write into `draw_bitmap`. Only `m.Update()`
 * switches the paper to the canvas, which hides `memo1` and cuts the mask to what the bitmap
 * shows. The two `set_color_changes...` functions form one data-driven test: QtTest runs the test
 * once per row of its `_data` function.
 */
#include "tjeditor_test.h"

#include "memo_rules.h"
#include "paper_editing.h"

#include <QtTest>

// What scripts draw on their paper: colours, the canvas and its update.
class TestTJEditorDrawing : public TJEditorTest {
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls `init` before and `cleanup` after each test function, so every test gets its
    // own set_up/tear_down pair.
    void init() { set_up(); }
    void cleanup() { tear_down(); }
    void set_color_changes_a_colour_and_lays_out_data();
    void set_color_changes_a_colour_and_lays_out();
    void color_dialog_offers_the_paper_colours();
    void key_colour_cuts_holes();
    void pie_shows_after_update();
    void short_draw_text_draws_nothing();
    void digits_as_text_place_like_numbers();
    void png_with_12_arguments_turns_about_the_point();
    void png_with_9_arguments_scales_the_part();
    void two_drawings_before_update_both_show();
    void clear_then_update_shows_nothing();
    void update_needs_a_bitmap_and_a_visible_paper();
    void text_mode_leaves_canvas_mode();
};

void TestTJEditorDrawing::set_color_changes_a_colour_and_lays_out_data() {
    QTest::addColumn<QString>("call");
    QTest::addColumn<quint32>("bar_color");
    // Read from the shared table before any row runs; rows that must not change the bar colour
    // expect this value, which the test restores with `apply_color_set(1)`.
    const quint32 before = paper_color_sets[1].colors.bar_color;
    QTest::newRow("index 1") << "m.SetColor(1, 0x0000FF)" << quint32(0x0000FF);
    // 0.6 rounds to 1, the bar colour index in the first row, so green lands in the bar colour.
    QTest::newRow("index as rounded number") << "m.SetColor(0.6, 0x00FF00)" << quint32(0x00FF00);
    // Out of range, so no colour changes, yet the layout check still has to pass.
    QTest::newRow("index 9 changes no colour") << "m.SetColor(9, 0x0000FF)" << before;
    QTest::newRow("SetTrColor lays out too") << "m.SetTrColor(false, 0)" << before;
}

void TestTJEditorDrawing::set_color_changes_a_colour_and_lays_out() {
    QFETCH(QString, call);
    QFETCH(quint32, bar_color);
    paper->apply_color_set(1);
    // A bar height changed behind the paper's back shows when it lays out.
    host->settings_.paper_bar_height += 6;
    // Built from the raised bar height, so `memo1` matches only if the call lays the paper out
    // again.
    const PaperGeometry expected =
        lay_out_paper(paper->width(), paper->height(), host->settings_.paper_bar_height);
    run(call);
    QCOMPARE(paper->colors().bar_color, bar_color);
    QCOMPARE(paper->layout().memo1, expected.memo1);
}

void TestTJEditorDrawing::color_dialog_offers_the_paper_colours() {
    paper->apply_color_set(1);
    QList<QColor> offered;
    QColor initial;
    // A stub replaces the dialog: it records the start colour and custom list, then returns a
    // fixed colour.
    editor->choose_color = [&](QWidget*, const QColor& start, const QList<QColor>& custom) {
        initial = start;
        offered = custom;
        return std::optional<QColor>(QColor(1, 2, 3));
    };
    // Counts each wait and runs the question at once, so the test needs no event loop.
    editor->wait_for_user = [this](const std::function<void()>& ask) {
        ++asked;
        ask();
    };
    // Index 2 is the font colour: the dialog starts from it, and the five colours of set 1 are
    // offered in order.
    run("m.SetColorByDialog(2)");
    const PaperColors& set = paper_color_sets[1].colors;
    QCOMPARE(offered, (QList<QColor>{to_qcolor(set.paper_color), to_qcolor(set.bar_color),
                                     to_qcolor(set.font_color), to_qcolor(set.title_color),
                                     to_qcolor(set.edge_color)}));
    QCOMPARE(initial, to_qcolor(set.font_color));
    QCOMPARE(paper->colors().font_color, rgb(1, 2, 3));
    QCOMPARE(asked, 1);
    // Index 5 is out of range, so no dialog opens and `asked` stays at 1.
    run("m.SetColorByDialog(5)");
    QCOMPARE(asked, 1);
}

void TestTJEditorDrawing::key_colour_cuts_holes() {
    paper->apply_color_set(1);
    const QPoint in_text = paper->memo1->geometry().center();
    QVERIFY(paper->mask().contains(in_text));
    // With the paper colour as key, pixels of that colour drop out of the mask.
    run(QString("m.SetTrColor(1, %1)").arg(paper_color_sets[1].colors.paper_color));
    QVERIFY(!paper->mask().contains(in_text));
    // The title bar has another colour.
    QVERIFY(paper->mask().contains(QPoint(paper->width() / 2, 3)));
    run("m.SetTrColor(false, 0)");
    QVERIFY(paper->mask().contains(in_text));
}

void TestTJEditorDrawing::pie_shows_after_update() {
    // Drawing only fills the bitmap; the canvas stays hidden until `Update`.
    QCOMPARE(result("m.FillPie(0xFF0000FF, 0, 0, 100, 100, 0, 360)"), QStringLiteral("true"));
    QVERIFY(!paper->canvas_shown());
    QCOMPARE(result("m.Update()"), QStringLiteral("true"));
    QVERIFY(paper->canvas_shown());
    QVERIFY(paper->memo1->isHidden());
    QCOMPARE(paper->draw_bitmap().size(), paper->size());
    const QImage shown = paper->grab().toImage();
    QCOMPARE(shown.pixel(50, 50), qRgb(255, 0, 0));
    // Without a compositing manager the window is cut to what the bitmap shows.
    QVERIFY(paper->mask().contains(QPoint(50, 50)));
    // (150, 110) lies outside the 100 x 100 box of the pie, where the bitmap is transparent.
    QVERIFY(!paper->mask().contains(QPoint(150, 110)));
}

void TestTJEditorDrawing::short_draw_text_draws_nothing() {
    run("m.Clear()");
    // With ten arguments the call is refused: it returns NaN and the bitmap stays fully
    // transparent.
    QCOMPARE(result("m.DrawText('MMMM', 0, 0, 30, 0, 0, 0, 255, 'DejaVu Sans', 190)"),
             QStringLiteral("NaN"));
    QImage blank(paper->size(), QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::transparent);
    QCOMPARE(paper->draw_bitmap(), blank);
}

void TestTJEditorDrawing::digits_as_text_place_like_numbers() {
    const QString draw = "m.Clear(); m.DrawText('MMMM', %1, 10, 30, 0, 0, 0, 255, "
                         "'DejaVu Sans', 140, 50)";
    // x given as the string '50' must yield the same bitmap as the number 50.
    QCOMPARE(result(draw.arg("'50'")), QStringLiteral("true"));
    const QImage from_text = paper->draw_bitmap();
    run(draw.arg("50"));
    QCOMPARE(from_text, paper->draw_bitmap());
    // Every inked pixel must lie at x >= 50, and at least one must exist.
    bool inked_right = false;
    for (int y = 0; y < from_text.height(); ++y) {
        for (int x = 0; x < from_text.width(); ++x) {
            if (qAlpha(from_text.pixel(x, y)) == 0)
                continue;
            QVERIFY2(x >= 50, "ink left of x");
            inked_right = true;
        }
    }
    QVERIFY(inked_right);
}

namespace {

// 20 x 10: the left half red, the right half blue.
QByteArray two_colour_png() {
    QImage picture(20, 10, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x)
            picture.setPixel(x, y, qRgb(255, 0, 0));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encoded in memory so `write_file` can put real PNG bytes on disk.
    picture.save(&buffer, "PNG");
    return bytes;
}

} // namespace

void TestTJEditorDrawing::png_with_12_arguments_turns_about_the_point() {
    const QString file = write_file("two.png", two_colour_png());
    QCOMPARE(
        result(QString("m.Clear(); m.DrawPNG('%1', 50, 50, 0, 0, 0, 0, 0, 0, 0, 0, 90)").arg(file)),
        QStringLiteral("true"));
    const QImage& bitmap = paper->draw_bitmap();
    // A quarter turn clockwise about (50, 50): right of the point becomes below it.
    QCOMPARE(bitmap.pixel(45, 55), qRgb(255, 0, 0));
    QCOMPARE(bitmap.pixel(45, 65), qRgb(0, 0, 255));
    // Nothing lands right of the point after the turn.
    QCOMPARE(qAlpha(bitmap.pixel(55, 55)), 0);
}

void TestTJEditorDrawing::png_with_9_arguments_scales_the_part() {
    const QString file = write_file("two.png", two_colour_png());
    // The blue half, scaled to 40 x 20 at (10, 10).
    run(QString("m.Clear(); m.DrawPNG('%1', 10, 10, 10, 0, 10, 10, 40, 20)").arg(file));
    const QImage& bitmap = paper->draw_bitmap();
    QCOMPARE(bitmap.pixel(15, 15), qRgb(0, 0, 255));
    QCOMPARE(bitmap.pixel(45, 25), qRgb(0, 0, 255));
    QCOMPARE(qAlpha(bitmap.pixel(55, 15)), 0);
    // With 7 the part stays at its own size.
    run(QString("m.Clear(); m.DrawPNG('%1', 10, 10, 10, 0, 10, 10)").arg(file));
    QCOMPARE(bitmap.pixel(15, 15), qRgb(0, 0, 255));
    QCOMPARE(qAlpha(bitmap.pixel(25, 15)), 0);
}

void TestTJEditorDrawing::two_drawings_before_update_both_show() {
    // The arc's box is 60 x 60 at (100, 20), so its top edge passes through (130, 20).
    run("m.FillPie(0xFF0000FF, 0, 0, 40, 40, 0, 360);"
        "m.DrawArc(0xFF00FF00, 6, 100, 20, 60, 60, 0, 360);"
        "m.Update()");
    const QImage shown = paper->grab().toImage();
    QCOMPARE(shown.pixel(20, 20), qRgb(255, 0, 0));
    QCOMPARE(shown.pixel(130, 20), qRgb(0, 255, 0));
}

void TestTJEditorDrawing::clear_then_update_shows_nothing() {
    run("m.FillPie(0xFF0000FF, 0, 0, 40, 40, 0, 360); m.Update(); m.Clear(); m.Update()");
    // `Update` after `Clear` still shows the canvas, only an empty one.
    QVERIFY(paper->canvas_shown());
    const QImage& bitmap = paper->draw_bitmap();
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x)
            QCOMPARE(bitmap.pixel(x, y), 0u);
    }
    // With no opaque pixel, no part of the paper stays in the mask.
    QVERIFY(paper->mask().intersected(paper->rect()).isEmpty());
}

void TestTJEditorDrawing::update_needs_a_bitmap_and_a_visible_paper() {
    run("m.Clear()");
    // On a hidden paper `Update` returns NaN and the paper stays in text mode.
    paper->hide();
    QCOMPARE(result("m.Update()"), QStringLiteral("NaN"));
    QVERIFY(!paper->canvas_shown());
}

void TestTJEditorDrawing::text_mode_leaves_canvas_mode() {
    run("m.Clear(); m.Update()");
    QVERIFY(paper->editing->view_shown());
    // Clicking the view returns to text: the canvas hides, `memo1` shows and the mask covers the
    // text again.
    paper->editing->HTMLview1Click();
    QVERIFY(!paper->canvas_shown());
    QVERIFY(paper->memo1->isVisible());
    QVERIFY(paper->mask().contains(QPoint(100, 60)));
    // `ShowAsText` after `Update` leaves the paper in text mode.
    run("m.Update(); m.ShowAsText()");
    QVERIFY(!paper->canvas_shown());
    QVERIFY(paper->memo1->isVisible());
}

// Generates `main`; the moc include below is needed because the `Q_OBJECT` class is declared in
// this file.
QTEST_MAIN(TestTJEditorDrawing)
#include "test_tjeditor_drawing.moc"
