/*
 * Qt Test cases for the paper window Tfrmpaper. They check where buttons and editor are laid out,
 * what is painted and masked, how dragging moves, resizes and snaps, and the hints and pointers
 * shown. They also cover wrapping of long lines, loading, rolling up, the menu, colour picking,
 * fitting the height, focus, closing, and saving and reloading. Each test gets a fresh
 * FakePaperHost from init, and its settings_ are changed where a test needs it, usually before a
 * paper is made. Papers come from make_paper or from a bare Tfrmpaper given content through
 * load_content. Both kinds are appended to host->papers so cleanup deletes them.
 */
#include "fake_paper_host.h"
#include "paper_file.h"
#include "title_button.h"

#include <QAbstractTextDocumentLayout>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextLayout>

#include <memory>
#include <sys/stat.h>

// Each private slot is either a test or the _data function that feeds rows to the test of the same
// name.
class TestTfrmpaper : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void buttons_sit_where_the_layout_says_data();
    void buttons_sit_where_the_layout_says();
    void painted_window_shows_bar_body_and_edges();
    void drag_by_title_bar_moves();
    void locked_paper_does_not_move_or_resize();
    void drag_snaps_to_another_paper();
    void resize_zones_data();
    void resize_zones();
    void button_hints_data();
    void button_hints();
    void hover_shows_resize_pointer_data();
    void hover_shows_resize_pointer();
    void place_snaps_while_snap_is_on_data();
    void place_snaps_while_snap_is_on();
    void long_unbroken_line_wraps_data();
    void long_unbroken_line_wraps();
    void loaded_text_is_laid_out_once();
    void loaded_text_starts_where_typed_text_does();
    void roll_and_unroll_restore_height();
    void stay_on_top_keeps_formatted_text();
    void scroll_bars_follow_setting_data();
    void scroll_bars_follow_setting();
    void menu_lists_items_in_order();
    void custom_color_keeps_colours_only_on_ok_data();
    void custom_color_keeps_colours_only_on_ok();
    void alt_space_opens_menu_at_corner();
    void fit_height_data();
    void fit_height();
    void resize_gives_focus_back_to_text();
    void closing_by_the_system_ends_the_program();
    void activation_reports_paper_id();
    void save_and_load_round_trip();
    void oversized_paper_fits_the_desktop();
    void failed_save_tells_the_user();
    void unchanged_paper_is_not_rewritten();
    void typing_into_a_loaded_paper_shows_and_undoes_one_edit();

private:
    // Makes a shown top-level paper with the given geometry, already laid out and registered with
    // the host.
    Tfrmpaper* make_paper(QRect geometry);
    // Recreated in every init, so settings and recorded calls never carry over between tests.
    std::unique_ptr<FakePaperHost> host;
};

namespace {

// Presses at a window point, moves the mouse by the offset on the screen in
// steps, and releases. The window may move under the mouse meanwhile.
void drag(QWidget* window, QPoint from, QPoint offset) {
    // The start is fixed in screen coordinates before anything moves. Each step maps its screen
    // target back through the window's current position, so a window that follows the mouse still
    // gets moves relative to where it now is.
    const QPoint start = window->mapToGlobal(from);
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(window, window->mapFromGlobal(start + offset * step / 4));
    // The release lands exactly at start plus offset, whatever the intermediate steps rounded to.
    QTest::mouseRelease(window, Qt::LeftButton, {}, window->mapFromGlobal(start + offset));
}

// A paper file's content as the reader gives it: a record and the text.
PaperFileContent paper_content(QRect geometry, const QString& text) {
    PaperFileContent content;
    // A fixed creation value, so papers loaded through this helper share it.
    content.record.created = 46100.0;
    content.record.left = geometry.x();
    content.record.top = geometry.y();
    content.record.width = geometry.width();
    content.record.height = geometry.height();
    // The text document is owned by the content and handed over with it to load_content.
    content.body = std::make_unique<QTextDocument>();
    content.body->setPlainText(text);
    return content;
}

} // namespace

// Lets a QTextOption::WrapMode column be added to test rows and fetched with QFETCH.
Q_DECLARE_METATYPE(QTextOption::WrapMode)

void TestTfrmpaper::init() {
    host = std::make_unique<FakePaperHost>();
}

void TestTfrmpaper::cleanup() {
    qDeleteAll(host->papers);
    host.reset();
}

Tfrmpaper* TestTfrmpaper::make_paper(QRect geometry) {
    // No parent, so the paper is a window of its own.
    auto* paper = new Tfrmpaper(*host, nullptr);
    // Papers made in the same millisecond would share their id.
    paper->set_created(46000.0 + host->papers.size());
    paper->setGeometry(geometry);
    // Lays out buttons and editor for this size before the first show, as the layout tests expect.
    paper->apply_layout(paper->colors(), geometry.width(), geometry.height());
    paper->show();
    host->papers.append(paper);
    return paper;
}

void TestTfrmpaper::buttons_sit_where_the_layout_says_data() {
    QTest::addColumn<int>("bar_height");
    QTest::addColumn<int>("button_top");
    // Bar height B in pixels and the top the buttons then get.
    QTest::newRow("B = 15") << 15 << 3;
    QTest::newRow("B = 30") << 30 << 10;
}

void TestTfrmpaper::buttons_sit_where_the_layout_says() {
    QFETCH(int, bar_height);
    QFETCH(int, button_top);
    host->settings_.paper_bar_height = bar_height;
    Tfrmpaper* paper = make_paper({100, 100, 200, 120});
    // Close at W - 4 - 11, then each 2 pixels further left; lock at 4.
    QCOMPARE(paper->btn_close3->geometry(), QRect(185, button_top, 11, 11));
    QCOMPARE(paper->btn_up->geometry(), QRect(172, button_top, 11, 11));
    QCOMPARE(paper->btn_exp->geometry(), QRect(159, button_top, 11, 11));
    // The script button is narrower (9 pixels) and sits right of btn_exp's left edge minus 2.
    QCOMPARE(paper->btn_scr->geometry(), QRect(148, button_top + 0, 9, 11));
    QCOMPARE(paper->btn_lock->geometry(), QRect(4, button_top, 11, 11));
    // The editor is inset 5 pixels at each side and starts 4 below the bar. For a 200 x 120 paper
    // with B = 15 that gives QRect(5, 19, 190, 96).
    QCOMPARE(paper->memo1->geometry(), QRect(5, bar_height + 4, 190, 120 - bar_height - 9));
}

void TestTfrmpaper::painted_window_shows_bar_body_and_edges() {
    Tfrmpaper* paper = make_paper({100, 100, 160, 90});
    paper->apply_color_set(2); // Green
    // Painting into an image lets single pixels be checked without reading the screen.
    const QImage image = paper->grab().toImage();
    const PaperColors green = paper_color_sets[2].colors;
    // (40, 1) lies in the bar; (2, 50) lies in the body left of the editor, which starts at x = 5.
    QCOMPARE(image.pixelColor(40, 1), to_qcolor(green.bar_color));
    QCOMPARE(image.pixelColor(2, 50), to_qcolor(green.paper_color));
    QCOMPARE(image.pixelColor(80, 89), to_qcolor(green.edge_color));  // bottom edge
    QCOMPARE(image.pixelColor(159, 50), to_qcolor(green.edge_color)); // right edge
    QCOMPARE(image.pixelColor(156, 87), to_qcolor(green.bar_color));  // corner grip
    // The top-right and bottom-left corner pixels are cut out of the window's shape, while the
    // top-left one stays.
    QVERIFY(!paper->mask().contains(QPoint(159, 0)));
    QVERIFY(!paper->mask().contains(QPoint(0, 89)));
    QVERIFY(paper->mask().contains(QPoint(0, 0)));
}

void TestTfrmpaper::drag_by_title_bar_moves() {
    Tfrmpaper* paper = make_paper({100, 100, 160, 90});
    // Pressing at y = 5 inside the bar moves the paper by the whole offset.
    drag(paper, {40, 5}, {30, 20});
    QCOMPARE(paper->pos(), QPoint(130, 120));
    // Below the bar the same drag neither moves nor resizes.
    drag(paper, {40, 40}, {30, 20});
    QCOMPARE(paper->geometry(), QRect(130, 120, 160, 90));
}

void TestTfrmpaper::locked_paper_does_not_move_or_resize() {
    Tfrmpaper* paper = make_paper({100, 100, 160, 90});
    // One click both locks the paper and checks its button.
    paper->btn_lockClick();
    QVERIFY(paper->locked());
    QVERIFY(paper->btn_lock->isChecked());
    drag(paper, {40, 5}, {30, 20});
    // On an unlocked paper this press on the right edge would resize it.
    drag(paper, {158, 50}, {30, 0});
    QCOMPARE(paper->geometry(), QRect(100, 100, 160, 90));
}

void TestTfrmpaper::drag_snaps_to_another_paper() {
    // Set before the papers are made.
    host->settings_.snap = true;
    make_paper({100, 100, 160, 90});
    Tfrmpaper* moving = make_paper({400, 100, 160, 90});
    // Left edge dragged to 5 pixels right of the other's right edge (260).
    drag(moving, {40, 5}, {265 - 400, 0});
    // Dropped 5 pixels away from the other paper's edge, the moving paper is pulled onto that
    // edge.
    QCOMPARE(moving->pos(), QPoint(260, 100));
    // With snapping off the same drag lands where the mouse left it.
    host->settings_.snap = false;
    // First moves back from 260 to 400, so the next drag repeats the same proposed 265.
    drag(moving, {40, 5}, {400 - 260, 0});
    drag(moving, {40, 5}, {265 - 400, 0});
    QCOMPARE(moving->pos(), QPoint(265, 100));
}

void TestTfrmpaper::resize_zones_data() {
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<QRect>("result");
    // 160 x 90 at (100, 100), B = 15: minimum 100 x 30.
    QTest::newRow("right edge") << QPoint(158, 50) << QPoint(40, 0) << QRect(100, 100, 200, 90);
    QTest::newRow("right edge stops at 100")
        << QPoint(158, 50) << QPoint(-200, 0) << QRect(100, 100, 100, 90);
    // The left edge moves x and width together: x 100 - 20 = 80, width 160 + 20 = 180.
    QTest::newRow("left edge") << QPoint(1, 50) << QPoint(-20, 0) << QRect(80, 100, 180, 90);
    QTest::newRow("left edge down to 101")
        << QPoint(1, 50) << QPoint(59, 0) << QRect(159, 100, 101, 90);
    QTest::newRow("left edge stops before 100")
        << QPoint(1, 50) << QPoint(100, 0) << QRect(150, 100, 110, 90);
    // The bottom edge moves only the height: 90 + 30 = 120.
    QTest::newRow("bottom edge") << QPoint(80, 88) << QPoint(0, 30) << QRect(100, 100, 160, 120);
    QTest::newRow("bottom edge stops at B + 15")
        << QPoint(80, 88) << QPoint(0, -200) << QRect(100, 100, 160, 30);
    // Both edges shrink at once until each reaches its minimum.
    QTest::newRow("corner") << QPoint(158, 88) << QPoint(-100, -100) << QRect(100, 100, 100, 30);
    QTest::newRow("no zone at the top")
        << QPoint(80, 0) << QPoint(0, -30) << QRect(100, 70, 160, 90);
}

void TestTfrmpaper::resize_zones() {
    QFETCH(QPoint, press);
    QFETCH(QPoint, offset);
    QFETCH(QRect, result);
    Tfrmpaper* paper = make_paper({100, 100, 160, 90});
    drag(paper, press, offset);
    QCOMPARE(paper->geometry(), result);
}

void TestTfrmpaper::button_hints_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("hint");
    QTest::newRow("lock") << QString("btn_lock") << QString("Lock / Unlock");
    QTest::newRow("script") << QString("btn_scr") << QString("Run script");
    QTest::newRow("expiry") << QString("btn_exp") << QString("Set expire date");
    QTest::newRow("stay on top") << QString("btn_up") << QString("Stay on TOP");
    // btn_close3's tooltip is the empty string.
    QTest::newRow("the visible remove button has none") << QString("btn_close3") << QString();
}

void TestTfrmpaper::button_hints() {
    QFETCH(QString, button);
    QFETCH(QString, hint);
    Tfrmpaper* paper = make_paper({100, 100, 160, 90});
    // Rows hold names only, because the buttons exist only once the paper is made. Every row name
    // must be a key here.
    const QMap<QString, TitleButton*> buttons{{"btn_lock", paper->btn_lock},
                                              {"btn_scr", paper->btn_scr},
                                              {"btn_exp", paper->btn_exp},
                                              {"btn_up", paper->btn_up},
                                              {"btn_close3", paper->btn_close3}};
    QCOMPARE(buttons.value(button)->toolTip(), hint);
}

void TestTfrmpaper::hover_shows_resize_pointer_data() {
    QTest::addColumn<bool>("resize_first");
    QTest::addColumn<QPoint>("hover");
    QTest::addColumn<Qt::CursorShape>("shape");
    // 160 x 90, B = 15; a resize first drags the right edge 20 pixels out.
    QTest::newRow("corner") << false << QPoint(158, 88) << Qt::SizeFDiagCursor;
    QTest::newRow("right edge") << false << QPoint(158, 50) << Qt::SizeHorCursor;
    QTest::newRow("left edge") << false << QPoint(1, 50) << Qt::SizeHorCursor;
    QTest::newRow("bottom edge") << false << QPoint(80, 88) << Qt::SizeVerCursor;
    // After a right-edge resize to 180, points outside every zone must show the arrow again.
    QTest::newRow("body after a resize") << true << QPoint(80, 17) << Qt::ArrowCursor;
    QTest::newRow("title bar after a resize") << true << QPoint(40, 5) << Qt::ArrowCursor;
}

void TestTfrmpaper::hover_shows_resize_pointer() {
    QFETCH(bool, resize_first);
    QFETCH(QPoint, hover);
    QFETCH(Qt::CursorShape, shape);
    Tfrmpaper* paper = make_paper({100, 100, 160, 90});
    if (resize_first) {
        drag(paper, {158, 50}, {20, 0});
        QCOMPARE(paper->width(), 180);
    }
    // No button is held: only a window that tracks the mouse sees these moves.
    QTest::mouseMove(paper, hover);
    // The window's own cursor shape shows which zone the pointer is over.
    QCOMPARE(paper->cursor().shape(), shape);
}

void TestTfrmpaper::place_snaps_while_snap_is_on_data() {
    QTest::addColumn<bool>("snap");
    QTest::addColumn<bool>("neighbour_hidden");
    QTest::addColumn<QPoint>("placed");
    // Proposed 5 pixels right of the neighbour's right edge (260).
    QTest::newRow("snap on: lands on the edge") << true << false << QPoint(260, 100);
    QTest::newRow("snap off: stays") << false << false << QPoint(265, 100);
    // Only visible papers pull a proposed geometry onto their edges.
    QTest::newRow("a hidden paper is no magnet") << true << true << QPoint(265, 100);
}

void TestTfrmpaper::place_snaps_while_snap_is_on() {
    QFETCH(bool, snap);
    QFETCH(bool, neighbour_hidden);
    QFETCH(QPoint, placed);
    host->settings_.snap = snap;
    Tfrmpaper* neighbour = make_paper({100, 100, 160, 90});
    neighbour->setVisible(!neighbour_hidden);
    Tfrmpaper* paper = make_paper({400, 100, 160, 90});
    // place receives a proposed geometry; the paper may move it to a neighbour's edge before
    // applying it.
    paper->place({265, 100, 160, 90});
    QCOMPARE(paper->geometry(), QRect(placed, QSize(160, 90)));
}

void TestTfrmpaper::long_unbroken_line_wraps_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QTextOption::WrapMode>("mode");
    // Word wrapping would lay this line out in seconds; broken anywhere, it
    // takes milliseconds.
    const QString unbroken(200'000, QLatin1Char('x'));
    QTest::newRow("forwarded unbroken line breaks anywhere")
        << unbroken << false << QTextOption::WrapAnywhere;
    QTest::newRow("loaded unbroken line breaks anywhere")
        << unbroken << true << QTextOption::WrapAnywhere;
    QTest::newRow("words wrap at words")
        << QString("word ").repeated(400) << false << QTextOption::WrapAtWordBoundaryOrAnywhere;
}

void TestTfrmpaper::long_unbroken_line_wraps() {
    QFETCH(QString, text);
    QFETCH(bool, loaded);
    QFETCH(QTextOption::WrapMode, mode);
    const QRect narrow(100, 100, 160, 90);
    Tfrmpaper* paper;
    if (loaded) {
        paper = new Tfrmpaper(*host, nullptr);
        host->papers.append(paper);
        // Loads through the file path instead of setting the text on the editor.
        paper->load_content(paper_content(narrow, text), false);
    } else {
        paper = make_paper(narrow);
        paper->memo1->setPlainText(text);
    }
    // The paper picks the wrap mode from the text: breaks anywhere for the unbroken line, at words
    // for ordinary text.
    QCOMPARE(paper->memo1->wordWrapMode(), mode);
    QTextDocument* document = paper->memo1->document();
    // Asking for the document size forces the layout to finish, so the line count below is final.
    document->documentLayout()->documentSize(); // finishes the layout
    const QTextLayout* layout = document->firstBlock().layout();
    const int width = paper->memo1->viewport()->width();
    // Each character is at least one pixel wide, so a text of n characters in a viewport of W
    // pixels needs more than n / W lines.
    QVERIFY(layout->lineCount() > text.size() / width);
    for (int n = 0; n < layout->lineCount(); ++n)
        QVERIFY(layout->lineAt(n).naturalTextWidth() <= width);
    if (mode == QTextOption::WrapAtWordBoundaryOrAnywhere) {
        // Every line after the first must start right after a space, which shows breaks fell only
        // between words.
        for (int n = 1; n < layout->lineCount(); ++n)
            QCOMPARE(text.at(layout->lineAt(n).textStart() - 1), QLatin1Char(' '));
    }
}

void TestTfrmpaper::loaded_text_is_laid_out_once() {
    PaperFileContent content =
        paper_content({100, 100, 300, 200}, QString("a paragraph of a note ").repeated(20));
    // Every layout pass of the document ends by asking for a repaint of it.
    int passes = 0;
    // Counting starts before the body is handed to the paper, so every pass the paper triggers is
    // counted.
    connect(content.body->documentLayout(), &QAbstractTextDocumentLayout::update, this,
            [&passes] { ++passes; });
    auto* paper = new Tfrmpaper(*host, nullptr);
    host->papers.append(paper);
    paper->load_content(std::move(content), false);
    // Loading must lay the text out exactly once.
    QCOMPARE(passes, 1);
}

void TestTfrmpaper::loaded_text_starts_where_typed_text_does() {
    const QRect place(100, 100, 300, 200);
    Tfrmpaper* typed = make_paper(place);
    typed->memo1->setPlainText("a note");
    auto* loaded = new Tfrmpaper(*host, nullptr);
    host->papers.append(loaded);
    loaded->load_content(paper_content(place, "a note"), false);
    // The caret rectangle at position 0 marks where the first character is drawn; equal rectangles
    // mean equal margins and offsets.
    const auto first_character = [](const Tfrmpaper* paper) {
        return paper->memo1->cursorRect(QTextCursor(paper->memo1->document()));
    };
    QCOMPARE(first_character(loaded), first_character(typed));
}

void TestTfrmpaper::roll_and_unroll_restore_height() {
    Tfrmpaper* paper = make_paper({100, 100, 160, 90});
    paper->memo1->setPlainText("first line\nsecond line");
    // A double click on the bar rolls the paper up to the bar's height.
    QTest::mouseDClick(paper, Qt::LeftButton, {}, {40, 5});
    QCOMPARE(paper->height(), 15);
    QVERIFY(paper->rolled());
    QVERIFY(paper->Label1->isVisible());
    // The rolled paper's label shows only the text's first line.
    QCOMPARE(paper->Label1->text(), QString("first line"));
    // The height before rolling is kept, so unrolling can restore 90.
    QCOMPARE(paper->record().rolled_height, 90);
    // A rolled paper has no resize zones, not even its corner.
    drag(paper, {158, 13}, {30, 30});
    QCOMPARE(paper->size(), QSize(160, 15));
    // Unrolls the paper to the kept height and hides the label again.
    paper->Image1DblClick();
    QCOMPARE(paper->height(), 90);
    QVERIFY(!paper->rolled());
    QVERIFY(!paper->Label1->isVisible());
}

void TestTfrmpaper::stay_on_top_keeps_formatted_text() {
    Tfrmpaper* paper = make_paper({100, 100, 160, 90});
    QTextCursor cursor(paper->memo1->document());
    QTextCharFormat format;
    format.setFontWeight(QFont::Bold);
    format.setForeground(QColor(0, 0, 200));
    // Bold dark blue text, so any loss of formatting is visible.
    cursor.insertText("bold blue", format);
    // Changing window flags hides a widget in Qt, so visibility, position and text are checked
    // after the flag is set and cleared.
    paper->btn_upClick();
    QVERIFY(paper->stay_on_top());
    QVERIFY(paper->btn_up->isChecked());
    QVERIFY(paper->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    paper->btn_upClick();
    QVERIFY(!paper->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!paper->btn_up->isChecked());
    QVERIFY(paper->isVisible());
    QCOMPARE(paper->pos(), QPoint(100, 100));
    QTextCursor check(paper->memo1->document());
    // The format reported at position 3 is that of the third character, inside the formatted text.
    check.setPosition(3);
    QCOMPARE(paper->memo1->toPlainText(), QString("bold blue"));
    QCOMPARE(check.charFormat().fontWeight(), int(QFont::Bold));
    QCOMPARE(check.charFormat().foreground().color(), QColor(0, 0, 200));
}

void TestTfrmpaper::scroll_bars_follow_setting_data() {
    QTest::addColumn<bool>("horizontal_setting");
    QTest::addColumn<Qt::ScrollBarPolicy>("horizontal");
    QTest::addColumn<QTextEdit::LineWrapMode>("wrap");
    QTest::newRow("vertical only") << false << Qt::ScrollBarAlwaysOff << QTextEdit::WidgetWidth;
    // With the horizontal bar always on, lines are not wrapped and scroll sideways instead.
    QTest::newRow("both") << true << Qt::ScrollBarAlwaysOn << QTextEdit::NoWrap;
}

void TestTfrmpaper::scroll_bars_follow_setting() {
    QFETCH(bool, horizontal_setting);
    QFETCH(Qt::ScrollBarPolicy, horizontal);
    QFETCH(QTextEdit::LineWrapMode, wrap);
    // Set before the paper is made.
    host->settings_.ini_horizscrollbar = horizontal_setting;
    Tfrmpaper* paper = make_paper({100, 100, 160, 90});
    // The first click shows the bars and the second hides them. Hiding always returns to wrapping
    // at the widget's width.
    paper->ShowScrollBar1Click();
    QVERIFY(paper->scroll_bars_shown());
    QCOMPARE(paper->memo1->horizontalScrollBarPolicy(), horizontal);
    QCOMPARE(paper->memo1->lineWrapMode(), wrap);
    paper->ShowScrollBar1Click();
    QVERIFY(!paper->scroll_bars_shown());
    QCOMPARE(paper->memo1->lineWrapMode(), QTextEdit::WidgetWidth);
}

void TestTfrmpaper::menu_lists_items_in_order() {
    Tfrmpaper* paper = make_paper({100, 100, 160, 90});
    QStringList captions;
    for (const QAction* action : paper->PopupMenu1->actions())
        captions.append(action->isSeparator() ? "-" : action->text());
    QCOMPARE(captions, (QStringList{"Red",
                                    "Yellow",
                                    "Green",
                                    "Blue",
                                    "Gray",
                                    "Custom color ...",
                                    "-",
                                    "Lock",
                                    "Stay on top",
                                    "Set expire date ...",
                                    "Set Title ...",
                                    "Show Scroll Bar",
                                    "Auto Resize",
                                    "Script ...",
                                    "-",
                                    "reset to TEXT mode",
                                    "-",
                                    "New paper",
                                    "All papers ...",
                                    "-",
                                    "Remove this"}));
}

void TestTfrmpaper::custom_color_keeps_colours_only_on_ok_data() {
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK keeps the picked colours") << true;
    QTest::newRow("cancel puts the old ones back") << false;
}

void TestTfrmpaper::custom_color_keeps_colours_only_on_ok() {
    QFETCH(bool, ok);
    Tfrmpaper* paper = make_paper({100, 100, 160, 90});
    paper->apply_color_set(3);
    const PaperColors old = paper->colors();
    PaperColors picked = old;
    picked.bar_color = rgb(247, 123, 123);
    picked.paper_color = rgb(255, 217, 217);
    // Stands in for the colour dialog: it recolours the paper while picking, as a real picker
    // would, then reports OK or Cancel.
    host->hue_picker = [&](HueTarget& target) {
        target.apply_colors(picked); // the picker recolours while the user picks
        return ok;
    };
    const QAction* item = nullptr;
    for (const QAction* action : paper->PopupMenu1->actions()) {
        if (action->text() == "Custom color ...")
            item = action;
    }
    QVERIFY(item && item->isEnabled());
    // Triggered through the menu item, the same route a user takes.
    const_cast<QAction*>(item)->trigger();
    // On Cancel the colours from before the picker ran must come back, even though the picker
    // already applied new ones.
    QCOMPARE(paper->colors(), ok ? picked : old);
    // What is painted follows the colours the paper keeps.
    QCOMPARE(paper->grab().toImage().pixelColor(5, paper->height() / 2),
             to_qcolor(paper->colors().paper_color));
}

void TestTfrmpaper::alt_space_opens_menu_at_corner() {
    Tfrmpaper* paper = make_paper({100, 100, 160, 90});
    paper->apply_color_set(1);
    paper->btn_lockClick();
    // Alt+Space is sent to the editor, which must not take it as a typed space.
    QTest::keyClick(paper->memo1, Qt::Key_Space, Qt::AltModifier);
    // QTRY_VERIFY keeps the event loop running while it polls, so a menu opened after the key
    // event returns is still seen.
    QTRY_VERIFY(paper->PopupMenu1->isVisible());
    // The menu opens at window point (20, 2) in screen coordinates.
    QCOMPARE(paper->PopupMenu1->pos(), paper->mapToGlobal(QPoint(20, 2)));
    // Index 7 is "Lock", clicked above, and index 8 is "Stay on top", which stays off.
    QVERIFY(paper->PopupMenu1->actions().at(7)->isChecked());  // "Lock"
    QVERIFY(!paper->PopupMenu1->actions().at(8)->isChecked()); // "Stay on top"
    QVERIFY(paper->memo1->toPlainText().isEmpty());
    paper->PopupMenu1->hide();
}

void TestTfrmpaper::fit_height_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("work_area_high");
    QTest::newRow("one line: the minimum height") << 1 << false;
    QTest::newRow("longer than the screen: the work area's height") << 400 << true;
}

void TestTfrmpaper::fit_height() {
    QFETCH(int, lines);
    QFETCH(bool, work_area_high);
    Tfrmpaper* paper = make_paper({100, 100, 160, 90});
    // chopped(1) drops the last newline, so the text has exactly the given number of paragraphs.
    paper->memo1->setPlainText(QString("line\n").repeated(lines).chopped(1));
    paper->AutoResize1Click();
    const int work_area = paper->screen()->availableGeometry().height();
    if (work_area_high) {
        // 400 lines need more than any screen, so the height is capped at the work area's height.
        QCOMPARE(paper->height(), work_area);
    } else {
        QVERIFY(paper->height() < 90);
        QVERIFY(paper->height() >= paper->minimum_paper_size().height());
        // The editor's laid-out height must hold the whole document, rounded up to whole pixels.
        QVERIFY(paper->layout().memo1.height() >= qCeil(paper->memo1->document()->size().height()));
    }
    // Fitting changes only the height.
    QCOMPARE(paper->width(), 160);
}

void TestTfrmpaper::resize_gives_focus_back_to_text() {
    Tfrmpaper* paper = make_paper({100, 100, 160, 90});
    paper->activateWindow();
    paper->memo1->setFocus();
    QTRY_VERIFY(paper->memo1->hasFocus());
    // A press on the right edge starts a resize and takes focus from the editor; the release gives
    // it back.
    QTest::mousePress(paper, Qt::LeftButton, {}, {158, 50});
    QVERIFY(!paper->memo1->hasFocus());
    QTest::mouseRelease(paper, Qt::LeftButton, {}, {158, 50});
    QVERIFY(paper->memo1->hasFocus());
}

void TestTfrmpaper::closing_by_the_system_ends_the_program() {
    Tfrmpaper* paper = make_paper({100, 100, 160, 90});
    // The close request is refused and reported to the host, and the window stays up.
    QVERIFY(!paper->close());
    QCOMPARE(host->closed_by_system, 1);
    QVERIFY(paper->isVisible());
}

void TestTfrmpaper::activation_reports_paper_id() {
    Tfrmpaper* paper = make_paper({100, 100, 160, 90});
    paper->activateWindow();
    // Activation reaches the host through the window system, so the check polls.
    QTRY_VERIFY(host->activated.contains(paper->paper_id()));
}

void TestTfrmpaper::save_and_load_round_trip() {
    Tfrmpaper* paper = make_paper({120, 130, 180, 100});
    paper->apply_color_set(0);
    paper->memo1->setPlainText("a note\nwith two lines");
    paper->btn_lockClick();
    // Saves into the host's data folder under the paper's id, and returns true on success.
    QVERIFY(paper->save1Click());
    auto content = read_paper_file(host->data_folder() + "/" + paper->paper_id());
    // The read must succeed before its content is used below.
    QVERIFY(content);
    Tfrmpaper* loaded = new Tfrmpaper(*host, nullptr);
    host->papers.append(loaded);
    // Id, geometry, colours, lock and text must all come back from the file.
    loaded->load_content(std::move(*content), false);
    QCOMPARE(loaded->paper_id(), paper->paper_id());
    QCOMPARE(loaded->geometry(), QRect(120, 130, 180, 100));
    QCOMPARE(loaded->colors(), paper_color_sets[0].colors);
    QVERIFY(loaded->locked());
    QCOMPARE(loaded->memo1->toPlainText(), QString("a note\nwith two lines"));
}

// A size no screen can show would only cost memory: the paper takes at most
// the desktop's size.
void TestTfrmpaper::oversized_paper_fits_the_desktop() {
    PaperRecord record;
    // Differs from every creation value make_paper hands out.
    record.created = 46000.5;
    record.width = max_paper_extent;
    record.height = max_paper_extent;
    auto body = std::make_unique<QTextDocument>();
    Tfrmpaper* paper = new Tfrmpaper(*host, nullptr);
    host->papers.append(paper);
    // Record, body and an empty third member, as the reader would give them.
    paper->load_content({record, std::move(body), {}}, false);
    const QSize desktop = QGuiApplication::primaryScreen()->virtualSize();
    // Without this the size comparison below could not show any clamping.
    QVERIFY(desktop.width() < max_paper_extent);
    QCOMPARE(paper->size(), desktop);
}

void TestTfrmpaper::failed_save_tells_the_user() {
    Tfrmpaper* paper = make_paper({100, 100, 160, 90});
    // A file where the data folder should be.
    QFile blocker(host->data_folder());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The folder path is taken by a plain file, so the save fails and the host gets exactly one
    // error naming that path.
    QVERIFY(!paper->save1Click());
    QCOMPARE(host->errors.size(), 1);
    // On failure the message itself is printed.
    QVERIFY2(host->errors[0].contains(host->data_folder()), qPrintable(host->errors[0]));
}

// The file on disk is exactly what a rewrite would give, so it stays the
// same file; a changed text replaces it.
void TestTfrmpaper::unchanged_paper_is_not_rewritten() {
    Tfrmpaper* paper = make_paper({100, 100, 160, 90});
    paper->memo1->setPlainText("same");
    QVERIFY(paper->save1Click());
    const QString path = host->data_folder() + "/" + paper->paper_id();
    // The file's inode, or 0 when stat fails. The same inode after a save means the file was left
    // alone; a new one means another file took its place.
    auto inode = [&path] {
        struct stat status {};
        return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
    };
    const auto first = inode();
    QVERIFY(first != 0);
    QVERIFY(paper->save1Click());
    QCOMPARE(inode(), first);
    paper->memo1->setPlainText("changed");
    QVERIFY(paper->save1Click());
    QVERIFY(inode() != first);
    QCOMPARE(host->errors, QStringList());
}

// A paper read from its file must take typing like a new one: each key shows
// at once, and one undo takes back one edit, never the loading itself.
void TestTfrmpaper::typing_into_a_loaded_paper_shows_and_undoes_one_edit() {
    PaperRecord record;
    record.created = 46200.5;
    record.width = 200;
    record.height = 120;
    QTextDocument body;
    body.setPlainText("loaded");
    // The bytes the writer would produce are read back by the reader, so the content takes the
    // same route as a file from disk.
    auto content = read_paper_bytes(paper_file_bytes(record, body, {}));
    QVERIFY(content);
    Tfrmpaper* paper = new Tfrmpaper(*host, nullptr);
    host->papers.append(paper);
    paper->load_content(std::move(*content), false);
    // Loading itself leaves nothing to undo.
    QVERIFY(!paper->memo1->document()->isUndoAvailable());

    paper->memo1->moveCursor(QTextCursor::End);
    paper->memo1->setCursorWidth(0); // only the text may change the pixels
    const QImage before = paper->memo1->viewport()->grab().toImage();
    QTest::keyClicks(paper->memo1, " first");
    // The first keys must change the pixels of the viewport at once.
    QVERIFY(paper->memo1->viewport()->grab().toImage() != before);
    // Home moves the caret to the start of the line, so the second run of typing is a separate
    // edit.
    QTest::keyClick(paper->memo1, Qt::Key_Home);
    QTest::keyClicks(paper->memo1, "second ");
    QCOMPARE(paper->memo1->toPlainText(), QString("second loaded first"));

    // Each run of typed characters is merged into one undo step, so two undos take back exactly
    // the two runs.
    paper->memo1->undo();
    QCOMPARE(paper->memo1->toPlainText(), QString("loaded first"));
    paper->memo1->undo();
    QCOMPARE(paper->memo1->toPlainText(), QString("loaded"));
    // Nothing older than the first typing is left to undo.
    QVERIFY(!paper->memo1->document()->isUndoAvailable());
}

// Creates the application object and runs every private slot as a test; the moc include serves the
// Q_OBJECT class declared here.
QTEST_MAIN(TestTfrmpaper)
#include "test_tfrmpaper.moc"
