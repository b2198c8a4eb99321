/*
 * Tests TJEditor, the object that scripts construct as Memo, against a real Tfrmpaper in a bare
 * QJSEngine, with a FakePaperHost supplying settings, a folder and the list of papers. init makes
 * a shown paper holding "hello\nworld" at 100, 100 sized 200 by 120, and an editor whose paper
 * getter returns current, so tests retarget scripts by changing that field. Prompts never wait:
 * wait_for_user counts each ask and preloads MessageBoxes with next_choice. run prefixes every
 * snippet with a fresh m. The tests cover property reads and writes, the undefined, NaN and true
 * return conventions, drawing to a bitmap that Update shows, HTML and web views, the list of
 * verified scripts, and sample scripts.
 */
#include "fake_paper_host.h"
#include "memo_rules.h"
#include "message_box.h"
#include "paper_editing.h"
#include "title_button.h"
#include "tjeditor.h"

#include <QDesktopServices>
#include <QJSEngine>
#include <QLabel>
#include <QScreen>
#include <QTextBrowser>
#include <QTextEdit>
#include <QtTest>

#include <memory>

// The paper object as scripts see it, on a real paper, in a bare engine.
class TestTJEditor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void properties_read_data();
    void properties_read();
    void properties_write_data();
    void properties_write();
    void topmost_toggles_only_on_change();
    void objects_act_on_the_paper_running_now();
    void method_conventions_data();
    void method_conventions();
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
    void missing_file_names_throw_data();
    void missing_file_names_throw();
    void html_view_shows_a_file_and_text_comes_back();
    void html_view_links_data();
    void html_view_links();
    void web_view_goes_where_it_is_told_data();
    void web_view_goes_where_it_is_told();
    void verify_records_the_script_once();
    void edited_script_asks_again();
    void abort_and_run_once();
    void samples_do_what_they_say_data();
    void samples_do_what_they_say();

private:
    QJSValue run(const QString& code);
    QString result(const QString& code) { return run(code).toString(); }
    Tfrmpaper* make_paper(const QString& text = {});
    QString write_file(const QString& name, const QByteArray& bytes);
    QByteArray trust_list() const;

    // Owns the folder that files and the verified-scripts list are written to, and the list of
    // papers, which cleanup deletes before the host goes.
    std::unique_ptr<FakePaperHost> host;
    // The editor is parented to the engine, so resetting the engine also destroys the editor.
    std::unique_ptr<QJSEngine> engine;
    TJEditor* editor = nullptr;
    Tfrmpaper* paper = nullptr;
    // Read by the editor's paper getter at each use; objects_act_on_the_paper_running_now switches
    // it to retarget a Memo made earlier.
    Tfrmpaper* current = nullptr;
    // Counts wait_for_user calls; next_choice is the message-box answer preloaded before each ask.
    int asked = 0;
    int next_choice = -1;
};

void TestTJEditor::init() {
    host = std::make_unique<FakePaperHost>();
    paper = current = make_paper("hello\nworld");
    engine = std::make_unique<QJSEngine>();
    editor = new TJEditor(
        *engine, [this] { return current; }, host->folder.path(), engine.get());
    engine->globalObject().setProperty("Memo", editor->constructor());
    // A plain widget stands in for the web view; web_view_goes_where_it_is_told reads its "url"
    // property.
    editor->make_web_view = [](QWidget* parent) { return new QWidget(parent); };
    asked = 0;
    next_choice = -1;
    editor->wait_for_user = [this](const std::function<void()>& ask) {
        ++asked;
        // Preloaded before ask runs, so the message box that ask opens takes this answer instead
        // of waiting for a user.
        MessageBoxes::set_next_choice(next_choice);
        ask();
    };
}

void TestTJEditor::cleanup() {
    // The editor goes first with the engine, then the papers, then the host that the papers were
    // built on.
    engine.reset();
    qDeleteAll(host->papers);
    host.reset();
}

Tfrmpaper* TestTJEditor::make_paper(const QString& text) {
    auto* made = new Tfrmpaper(*host, nullptr);
    // Each paper gets a different creation value, raised by the number of papers already made.
    made->set_created(46000.0 + host->papers.size());
    made->setGeometry(100, 100, 200, 120);
    made->memo1->setPlainText(text);
    // Shown, because Update answers NaN on a hidden paper.
    made->show();
    host->papers.append(made);
    return made;
}

QJSValue TestTJEditor::run(const QString& code) {
    // Every snippet starts with a new Memo bound to current; script errors come back as error
    // values, not C++ exceptions, and are only logged here.
    const QJSValue value = engine->evaluate("var m = new Memo();\n" + code);
    if (value.isError())
        qWarning() << value.toString();
    return value;
}

QString TestTJEditor::write_file(const QString& name, const QByteArray& bytes) {
    const QString path = host->folder.filePath(name);
    QFile file(path);
    // A short write is fatal, since every test using the file would then check the wrong content.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QByteArray TestTJEditor::trust_list() const {
    QFile list(host->folder.filePath("verified_scripts.txt"));
    // "(none)" stands for no list file, so a test can tell an unwritten list from an empty one.
    return list.open(QIODevice::ReadOnly) ? list.readAll() : QByteArray("(none)");
}

void TestTJEditor::properties_read_data() {
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("value");
    // The paper stores "\n", yet scripts read CR LF line ends; the last row fixes the first twelve
    // prototype keys and their order.
    QTest::newRow("text, lines ended by CR LF") << "m.text"
                                                << "hello\r\nworld";
    QTest::newRow("title") << "m.title"
                           << "";
    QTest::newRow("left") << "m.left"
                          << "100";
    QTest::newRow("top") << "m.top"
                         << "100";
    QTest::newRow("width") << "m.width"
                           << "200";
    QTest::newRow("height") << "m.height"
                            << "120";
    QTest::newRow("id") << "m.id"
                        << "20251209000000000";
    QTest::newRow("handle is a number") << "typeof m.handle"
                                        << "number";
    QTest::newRow("edithandle is a number") << "typeof m.edithandle"
                                            << "number";
    QTest::newRow("selstart") << "m.selstart"
                              << "0";
    QTest::newRow("topmost") << "m.topmost"
                             << "false";
    QTest::newRow("rolled") << "m.rolled"
                            << "false";
    QTest::newRow("the twelve, in order") << "Object.keys(Object.getPrototypeOf(m)).slice(0, 12)"
                                          << "text,title,left,top,width,height,id,handle,"
                                             "edithandle,selstart,topmost,rolled";
}

void TestTJEditor::properties_read() {
    QFETCH(QString, expression);
    QFETCH(QString, value);
    QCOMPARE(result(expression), value);
}

void TestTJEditor::properties_write_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("probe");
    QTest::addColumn<QString>("state");
    // probe names a check in properties_write. Rows show the conversions: texts become numbers
    // ('160'), NaN and non-numeric text become 0, halves round to even (150.5 to 150, 151.5 to
    // 152), undefined and null leave a value, width stops at the minimum, selstart is clamped to
    // the 11 characters of "hello\nworld", a non-empty text is true for topmost, and id ignores
    // writes.
    QTest::newRow("text") << "m.text = 'one\\ntwo'"
                          << "text"
                          << "one\ntwo";
    QTest::newRow("title shows") << "m.title = 'T'"
                                 << "title"
                                 << "T shown";
    QTest::newRow("empty title hides") << "m.title = 'T'; m.title = ''"
                                       << "title"
                                       << " hidden";
    QTest::newRow("left and top") << "m.left = 150; m.top = '160'"
                                  << "place"
                                  << "150 160 200 120";
    QTest::newRow("width lays out") << "m.width = 300"
                                    << "place"
                                    << "100 100 300 120";
    QTest::newRow("height lays out") << "m.height = 200"
                                     << "place"
                                     << "100 100 200 200";
    QTest::newRow("width not below the minimum") << "m.width = 5"
                                                 << "minimum width"
                                                 << "true";
    QTest::newRow("selstart") << "m.selstart = 3"
                              << "selstart"
                              << "3";
    QTest::newRow("selstart beyond the text") << "m.selstart = 99"
                                              << "selstart"
                                              << "11";
    QTest::newRow("topmost") << "m.topmost = true"
                             << "topmost"
                             << "true";
    QTest::newRow("rolled") << "m.rolled = true"
                            << "rolled"
                            << "true";
    QTest::newRow("unrolled") << "m.rolled = true; m.rolled = false"
                              << "rolled"
                              << "false";
    QTest::newRow("text read and written back") << "m.text = m.text + '!'"
                                                << "text"
                                                << "hello\nworld!";
    QTest::newRow("text of a number") << "m.text = 5"
                                      << "text"
                                      << "5";
    QTest::newRow("NaN is 0") << "m.left = NaN"
                              << "place"
                              << "0 100 200 120";
    QTest::newRow("text that is no number is 0") << "m.top = 'abc'"
                                                 << "place"
                                                 << "100 0 200 120";
    QTest::newRow("numbers rounded, halves to even") << "m.left = 150.5; m.top = 151.5"
                                                     << "place"
                                                     << "150 152 200 120";
    QTest::newRow("undefined leaves the value") << "m.left = undefined; m.width = null"
                                                << "place"
                                                << "100 100 200 120";
    QTest::newRow("positions bounded to the desktop") << "m.left = 1e9; m.top = -1e9"
                                                      << "on the desktop"
                                                      << "true";
    QTest::newRow("topmost of a text") << "m.topmost = 'yes'"
                                       << "topmost"
                                       << "true";
    QTest::newRow("id is read only") << "m.id = 'x'"
                                     << "id"
                                     << "20251209000000000";
}

void TestTJEditor::properties_write() {
    QFETCH(QString, script);
    QFETCH(QString, probe);
    QFETCH(QString, state);
    QVERIFY(!run(script).isError());
    const QHash<QString, std::function<QString()>> probes{
        {"text", [&] { return paper->memo1->toPlainText(); }},
        {"title",
         [&] { return paper->title() + (paper->Label1->isVisible() ? " shown" : " hidden"); }},
        {"place",
         [&] {
             return QStringLiteral("%1 %2 %3 %4")
                 .arg(paper->x())
                 .arg(paper->y())
                 .arg(paper->width())
                 .arg(paper->height());
         }},
        {"minimum width",
         [&] {
             return QVariant(paper->width() == paper->minimum_paper_size().width()).toString();
         }},
        {"selstart", [&] { return QString::number(paper->memo1->textCursor().position()); }},
        {"topmost", [&] { return QVariant(paper->stay_on_top()).toString(); }},
        {"rolled", [&] { return QVariant(paper->rolled()).toString(); }},
        {"id", [&] { return paper->paper_id(); }},
        {"on the desktop",
         [&] {
             // Left 1e9 and top -1e9 must both be pulled in so that the paper lies within the
             // virtual desktop, its right edge on the desktop's right and its top on the desktop's
             // top.
             const QRect desktop = paper->screen()->virtualGeometry();
             return QVariant(desktop.contains(paper->geometry()) &&
                             paper->geometry().right() == desktop.right() &&
                             paper->y() == desktop.top())
                 .toString();
         }},
    };
    QCOMPARE(probes.value(probe)(), state);
    // The layout follows the size.
    QCOMPARE(paper->layout().width, paper->width());
    QCOMPARE(paper->layout().height, paper->height());
}

void TestTJEditor::topmost_toggles_only_on_change() {
    // The toggle makes a new native window; setting the current state must not.
    const WId before = paper->winId();
    run("m.topmost = false");
    QCOMPARE(paper->winId(), before);
    QVERIFY(!paper->stay_on_top());
    // The second true is the same state and must not toggle again; btn_up shows the state.
    run("m.topmost = true; m.topmost = true");
    QVERIFY(paper->stay_on_top());
    QVERIFY(paper->btn_up->isChecked());
}

void TestTJEditor::objects_act_on_the_paper_running_now() {
    Tfrmpaper* other = make_paper();
    run("var early = new Memo();");
    current = other;
    // early was made while paper was current, yet its write lands on other: the object finds its
    // paper at each access, not when it is built.
    engine->evaluate("early.title = 'B'");
    QCOMPARE(other->title(), QStringLiteral("B"));
    QCOMPARE(paper->title(), QString());
}

void TestTJEditor::method_conventions_data() {
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("answer");
    const QString font = "'DejaVu Sans'";
    // Too few arguments answer undefined, an argument that is not a number or a failed action
    // answers NaN, and successful drawing answers true. Index texts such as '2' count as numbers,
    // index 7 is outside the colours, FillPie needs 7 arguments, DrawArc 8, DrawText 11 and
    // DrawPNG 7.
    QTest::newRow("GetColor without index") << "m.GetColor()"
                                            << "undefined";
    QTest::newRow("GetColor index 7") << "m.GetColor(7)"
                                      << "undefined";
    QTest::newRow("GetColor index not a number") << "m.GetColor('x')"
                                                 << "NaN";
    QTest::newRow("GetColor paper colour")
        << "m.GetColor(0)" << QString::number(paper_color_sets[1].colors.paper_color);
    QTest::newRow("GetColor index as text")
        << "m.GetColor('2')" << QString::number(paper_color_sets[1].colors.font_color);
    QTest::newRow("SetColor with one argument") << "m.SetColor(1)"
                                                << "undefined";
    QTest::newRow("SetColor colour not a number") << "m.SetColor(1, 'red')"
                                                  << "NaN";
    QTest::newRow("SetColor done") << "m.SetColor(1, 255)"
                                   << "undefined";
    QTest::newRow("SetColorByDialog without index") << "m.SetColorByDialog()"
                                                    << "undefined";
    QTest::newRow("SetColorByDialog index not a number") << "m.SetColorByDialog('a')"
                                                         << "NaN";
    QTest::newRow("SetTrColor with one argument") << "m.SetTrColor(true)"
                                                  << "undefined";
    QTest::newRow("SetTrColor colour not a number") << "m.SetTrColor(true, 'x')"
                                                    << "NaN";
    QTest::newRow("SetTrColor done") << "m.SetTrColor(false, 0)"
                                     << "undefined";
    QTest::newRow("FillPie with 6") << "m.FillPie(0, 1, 2, 3, 4, 5)"
                                    << "NaN";
    QTest::newRow("FillPie x not a number") << "m.FillPie(0, 'x', 2, 3, 4, 5, 6)"
                                            << "NaN";
    QTest::newRow("FillPie y not a number") << "m.FillPie(0, 1, {}, 3, 4, 5, 6)"
                                            << "NaN";
    QTest::newRow("FillPie done") << "m.FillPie(0, 1, 2, 3, 4, 5, 6)"
                                  << "true";
    QTest::newRow("DrawArc with 7") << "m.DrawArc(0, 1, 0, 0, 9, 9, 0)"
                                    << "NaN";
    QTest::newRow("DrawArc pen width not a number") << "m.DrawArc(0, 'w', 0, 0, 9, 9, 0, 9)"
                                                    << "NaN";
    QTest::newRow("DrawArc done") << "m.DrawArc(0, 1, 0, 0, 9, 9, 0, 90)"
                                  << "true";
    QTest::newRow("DrawText with 10") << "m.DrawText('a', 0, 0, 12, 0, 0, 0, 255, " + font + ", 90)"
                                      << "NaN";
    QTest::newRow("DrawText y not a number")
        << "m.DrawText('a', 0, 'y', 12, 0, 0, 0, 255, " + font + ", 90, 20)"
        << "NaN";
    QTest::newRow("DrawText unknown font still answers true")
        << "m.DrawText('a', 0, 0, 12, 0, 0, 0, 255, 'No Such Family', 90, 20)"
        << "true";
    QTest::newRow("DrawPNG with 6") << "m.DrawPNG('x.png', 0, 0, 0, 0, 1)"
                                    << "NaN";
    QTest::newRow("DrawPNG missing file") << "m.DrawPNG('missing.png', 0, 0, 0, 0, 1, 1)"
                                          << "NaN";
    QTest::newRow("Update without bitmap") << "m.Update()"
                                           << "NaN";
    QTest::newRow("Clear") << "m.Clear()"
                           << "true";
    QTest::newRow("ShowAsText") << "m.ShowAsText()"
                                << "undefined";
}

void TestTJEditor::method_conventions() {
    QFETCH(QString, call);
    QFETCH(QString, answer);
    // Colour set 1 is applied so that the GetColor rows can compare against paper_color_sets[1].
    paper->apply_color_set(1);
    QCOMPARE(result(call), answer);
}

void TestTJEditor::set_color_changes_a_colour_and_lays_out_data() {
    QTest::addColumn<QString>("call");
    QTest::addColumn<quint32>("bar_color");
    // Index 0.6 rounds to 1 and changes the bar colour; index 9 and SetTrColor leave it as set 1
    // has it.
    const quint32 before = paper_color_sets[1].colors.bar_color;
    QTest::newRow("index 1") << "m.SetColor(1, 0x0000FF)" << quint32(0x0000FF);
    QTest::newRow("index as rounded number") << "m.SetColor(0.6, 0x00FF00)" << quint32(0x00FF00);
    QTest::newRow("index 9 changes no colour") << "m.SetColor(9, 0x0000FF)" << before;
    QTest::newRow("SetTrColor lays out too") << "m.SetTrColor(false, 0)" << before;
}

void TestTJEditor::set_color_changes_a_colour_and_lays_out() {
    QFETCH(QString, call);
    QFETCH(quint32, bar_color);
    paper->apply_color_set(1);
    // A bar height changed behind the paper's back shows when it lays out.
    host->settings_.paper_bar_height += 6;
    const PaperGeometry expected =
        lay_out_paper(paper->width(), paper->height(), host->settings_.paper_bar_height);
    run(call);
    QCOMPARE(paper->colors().bar_color, bar_color);
    QCOMPARE(paper->layout().memo1, expected.memo1);
}

void TestTJEditor::color_dialog_offers_the_paper_colours() {
    paper->apply_color_set(1);
    QList<QColor> offered;
    QColor initial;
    // Records the starting colour and the custom colours offered, then answers a fixed colour as
    // if picked.
    editor->choose_color = [&](QWidget*, const QColor& start, const QList<QColor>& custom) {
        initial = start;
        offered = custom;
        return std::optional<QColor>(QColor(1, 2, 3));
    };
    // Replaced without a preloaded choice, since only the colour stub is asked.
    editor->wait_for_user = [this](const std::function<void()>& ask) {
        ++asked;
        ask();
    };
    run("m.SetColorByDialog(2)");
    const PaperColors& set = paper_color_sets[1].colors;
    QCOMPARE(offered, (QList<QColor>{to_qcolor(set.paper_color), to_qcolor(set.bar_color),
                                     to_qcolor(set.font_color), to_qcolor(set.title_color),
                                     to_qcolor(set.edge_color)}));
    QCOMPARE(initial, to_qcolor(set.font_color));
    QCOMPARE(paper->colors().font_color, rgb(1, 2, 3));
    QCOMPARE(asked, 1);
    // Index 5 lies outside the five colours, so no dialog is offered and asked stays 1.
    run("m.SetColorByDialog(5)");
    QCOMPARE(asked, 1);
}

void TestTJEditor::key_colour_cuts_holes() {
    paper->apply_color_set(1);
    const QPoint in_text = paper->memo1->geometry().center();
    QVERIFY(paper->mask().contains(in_text));
    // A true first argument makes the paper colour a key: text-area pixels in that colour leave
    // the mask.
    run(QString("m.SetTrColor(1, %1)").arg(paper_color_sets[1].colors.paper_color));
    QVERIFY(!paper->mask().contains(in_text));
    // The title bar has another colour.
    QVERIFY(paper->mask().contains(QPoint(paper->width() / 2, 3)));
    run("m.SetTrColor(false, 0)");
    QVERIFY(paper->mask().contains(in_text));
}

void TestTJEditor::pie_shows_after_update() {
    QCOMPARE(result("m.FillPie(0xFF0000FF, 0, 0, 100, 100, 0, 360)"), QStringLiteral("true"));
    // Drawing goes only to the off-screen bitmap until Update shows it, hides memo1 and sizes the
    // bitmap to the paper.
    QVERIFY(!paper->canvas_shown());
    QCOMPARE(result("m.Update()"), QStringLiteral("true"));
    QVERIFY(paper->canvas_shown());
    QVERIFY(paper->memo1->isHidden());
    QCOMPARE(paper->draw_bitmap().size(), paper->size());
    const QImage shown = paper->grab().toImage();
    QCOMPARE(shown.pixel(50, 50), qRgb(255, 0, 0));
    // Without a compositing manager the window is cut to what the bitmap shows.
    QVERIFY(paper->mask().contains(QPoint(50, 50)));
    // (150, 110) lies outside the 100 by 100 pie, so the mask leaves it out.
    QVERIFY(!paper->mask().contains(QPoint(150, 110)));
}

void TestTJEditor::short_draw_text_draws_nothing() {
    run("m.Clear()");
    // DrawText needs 11 arguments; with 10 it answers NaN and the cleared bitmap stays fully
    // transparent.
    QCOMPARE(result("m.DrawText('MMMM', 0, 0, 30, 0, 0, 0, 255, 'DejaVu Sans', 190)"),
             QStringLiteral("NaN"));
    QImage blank(paper->size(), QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::transparent);
    QCOMPARE(paper->draw_bitmap(), blank);
}

void TestTJEditor::digits_as_text_place_like_numbers() {
    const QString draw = "m.Clear(); m.DrawText('MMMM', %1, 10, 30, 0, 0, 0, 255, "
                         "'DejaVu Sans', 140, 50)";
    // x given as the text '50' must draw the very same bitmap as the number 50, with ink only at x
    // of 50 or more.
    QCOMPARE(result(draw.arg("'50'")), QStringLiteral("true"));
    const QImage from_text = paper->draw_bitmap();
    run(draw.arg("50"));
    QCOMPARE(from_text, paper->draw_bitmap());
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
    picture.save(&buffer, "PNG");
    return bytes;
}

} // namespace

void TestTJEditor::png_with_12_arguments_turns_about_the_point() {
    // two.png is 20 by 10, its left half red and its right half blue.
    const QString file = write_file("two.png", two_colour_png());
    QCOMPARE(
        result(QString("m.Clear(); m.DrawPNG('%1', 50, 50, 0, 0, 0, 0, 0, 0, 0, 0, 90)").arg(file)),
        QStringLiteral("true"));
    const QImage& bitmap = paper->draw_bitmap();
    // A quarter turn clockwise about (50, 50): right of the point becomes below it.
    QCOMPARE(bitmap.pixel(45, 55), qRgb(255, 0, 0));
    QCOMPARE(bitmap.pixel(45, 65), qRgb(0, 0, 255));
    // Nothing is drawn at (55, 55), so it stays transparent.
    QCOMPARE(qAlpha(bitmap.pixel(55, 55)), 0);
}

void TestTJEditor::png_with_9_arguments_scales_the_part() {
    const QString file = write_file("two.png", two_colour_png());
    // The blue half, scaled to 40 x 20 at (10, 10).
    run(QString("m.Clear(); m.DrawPNG('%1', 10, 10, 10, 0, 10, 10, 40, 20)").arg(file));
    const QImage& bitmap = paper->draw_bitmap();
    QCOMPARE(bitmap.pixel(15, 15), qRgb(0, 0, 255));
    QCOMPARE(bitmap.pixel(45, 25), qRgb(0, 0, 255));
    QCOMPARE(qAlpha(bitmap.pixel(55, 15)), 0);
    // With 7 the part stays at its own size.
    run(QString("m.Clear(); m.DrawPNG('%1', 10, 10, 10, 0, 10, 10)").arg(file));
    // bitmap still refers to the paper's drawing bitmap, so it reads the redrawn image.
    QCOMPARE(bitmap.pixel(15, 15), qRgb(0, 0, 255));
    QCOMPARE(qAlpha(bitmap.pixel(25, 15)), 0);
}

void TestTJEditor::two_drawings_before_update_both_show() {
    // Drawings add up in the bitmap until Update, which shows both at once.
    run("m.FillPie(0xFF0000FF, 0, 0, 40, 40, 0, 360);"
        "m.DrawArc(0xFF00FF00, 6, 100, 20, 60, 60, 0, 360);"
        "m.Update()");
    const QImage shown = paper->grab().toImage();
    QCOMPARE(shown.pixel(20, 20), qRgb(255, 0, 0));
    QCOMPARE(shown.pixel(130, 20), qRgb(0, 255, 0));
}

void TestTJEditor::clear_then_update_shows_nothing() {
    // Clear after an Update empties the bitmap; the second Update keeps the canvas shown but the
    // mask covers nothing.
    run("m.FillPie(0xFF0000FF, 0, 0, 40, 40, 0, 360); m.Update(); m.Clear(); m.Update()");
    QVERIFY(paper->canvas_shown());
    const QImage& bitmap = paper->draw_bitmap();
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x)
            QCOMPARE(bitmap.pixel(x, y), 0u);
    }
    QVERIFY(paper->mask().intersected(paper->rect()).isEmpty());
}

void TestTJEditor::update_needs_a_bitmap_and_a_visible_paper() {
    run("m.Clear()");
    // With a cleared bitmap but a hidden paper, Update answers NaN and shows no canvas.
    paper->hide();
    QCOMPARE(result("m.Update()"), QStringLiteral("NaN"));
    QVERIFY(!paper->canvas_shown());
}

void TestTJEditor::text_mode_leaves_canvas_mode() {
    run("m.Clear(); m.Update()");
    QVERIFY(paper->editing->view_shown());
    // Clicking the view returns to text: the canvas goes, memo1 comes back and the mask covers the
    // text area again.
    paper->editing->HTMLview1Click();
    QVERIFY(!paper->canvas_shown());
    QVERIFY(paper->memo1->isVisible());
    QVERIFY(paper->mask().contains(QPoint(100, 60)));
    // Update followed by ShowAsText also ends in text mode.
    run("m.Update(); m.ShowAsText()");
    QVERIFY(!paper->canvas_shown());
    QVERIFY(paper->memo1->isVisible());
}

void TestTJEditor::missing_file_names_throw_data() {
    QTest::addColumn<QString>("method");
    QTest::newRow("ShowAsHtml") << "ShowAsHtml";
    QTest::newRow("ShowAsHtmlOnIE") << "ShowAsHtmlOnIE";
}

void TestTJEditor::missing_file_names_throw() {
    QFETCH(QString, method);
    // Without a file name the call throws EThrow before any prompt, so asked stays 0.
    QCOMPARE(result("var caught = 'none'; try { m." + method +
                    "(); } catch (e) { caught = e.name + '|' + e.message; } caught"),
             "EThrow|" + method + " needs filename: ");
    QCOMPARE(asked, 0);
}

void TestTJEditor::html_view_shows_a_file_and_text_comes_back() {
    const QString page = write_file("page.html", "<html><body><p>Shown page</p></body></html>");
    run(QString("m.ShowAsHtml('%1')").arg(page));
    // The view takes memo1's place and geometry and disables the lock button; ShowAsText empties
    // it and brings both back.
    QTextBrowser* view = paper->editing->html_view();
    QVERIFY(view && view->isVisible());
    QVERIFY(paper->memo1->isHidden());
    QVERIFY(!paper->btn_lock->isEnabled());
    QCOMPARE(view->geometry(), paper->memo1->geometry());
    QCOMPARE(view->toPlainText(), QStringLiteral("Shown page"));
    run("m.ShowAsText()");
    QVERIFY(view->isHidden());
    QVERIFY(view->toPlainText().isEmpty());
    QVERIFY(paper->memo1->isVisible());
    QVERIFY(paper->btn_lock->isEnabled());
}

// Stands in for the desktop's browser.
class LinkCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }
};

void TestTJEditor::html_view_links_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("outside");
    QTest::addColumn<QString>("shown");
    QTest::newRow("web link goes to the browser") << "http://x.example/" << true << "First";
    QTest::newRow("local page stays in the view") << "second.html" << false << "Second";
}

void TestTJEditor::html_view_links() {
    QFETCH(QString, link);
    QFETCH(bool, outside);
    QFETCH(QString, shown);
    LinkCatcher browser;
    // Routes http addresses opened through QDesktopServices to the catcher; it is unset before
    // checking so later tests open nothing here.
    QDesktopServices::setUrlHandler("http", &browser, "open");
    write_file("second.html", "<p>Second</p>");
    const QString first = write_file("first.html", "<p>First</p>");
    run(QString("m.ShowAsHtml('%1')").arg(first));
    QTextBrowser* view = paper->editing->html_view();
    // Resolved against the shown page, so "second.html" becomes a file in the same folder and
    // stays in the view.
    const QUrl url = view->source().resolved(QUrl(link));
    Q_EMIT view->anchorClicked(url);
    QDesktopServices::unsetUrlHandler("http");
    QCOMPARE(browser.opened, outside ? QList<QUrl>{url} : QList<QUrl>{});
    QCOMPARE(view->toPlainText(), shown);
}

void TestTJEditor::web_view_goes_where_it_is_told_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("url");
    const QString page = QStringLiteral("page.html");
    // The scheme is written in lower case; a plain word gives no address; a file name becomes a
    // file URL of the page in the current folder.
    QTest::newRow("address") << "HTTPS://x.example/a"
                             << "https://x.example/a";
    QTest::newRow("plain word stays empty") << "example"
                                            << "";
    QTest::newRow("file") << page << "file";
}

void TestTJEditor::web_view_goes_where_it_is_told() {
    QFETCH(QString, target);
    QFETCH(QString, url);
    const QString page = write_file("page.html", "<p>x</p>");
    if (url == "file")
        url = QUrl::fromLocalFile(page).toString();
    // The relative name page.html is resolved against the current folder.
    QDir::setCurrent(host->folder.path());
    // Answer 1 shows the page without recording the script, as abort_and_run_once shows.
    next_choice = 1;
    run(QString("m.ShowAsHtmlOnIE('%1')").arg(target));
    QWidget* view = paper->editing->web_view();
    QVERIFY(view && view->isVisible());
    QVERIFY(paper->memo1->isHidden());
    QVERIFY(!paper->btn_lock->isEnabled());
    QCOMPARE(view->property("url").toUrl().toString(), url);
}

void TestTJEditor::verify_records_the_script_once() {
    // The paper's script file holds the same text, whose digest answer 0 records.
    paper->set_script_path(write_file("web.js", "m.ShowAsHtmlOnIE('x://y')"));
    next_choice = 0;
    run("m.ShowAsHtmlOnIE('x://y')");
    QCOMPARE(asked, 1);
    QCOMPARE(MessageBoxes::answered_texts().last(),
             QStringLiteral("are you sure to connect to the Internet via InternetExplorer "
                            "Compornent?\nInternet Explorer コンポーネントにより予期しない外部との"
                            "通信が可能になります。信頼の置けるスクリプトのみ実行してください。"));
    // Each entry is the script's digest followed by CR LF.
    QCOMPARE(trust_list(), script_digest("m.ShowAsHtmlOnIE('x://y')").toLatin1() + "\r\n");
    // The recorded digest is found, so the second call opens the web view without asking.
    run("m.ShowAsText(); m.ShowAsHtmlOnIE('x://y')");
    QCOMPARE(asked, 1);
    QVERIFY(paper->editing->web_view());
}

void TestTJEditor::edited_script_asks_again() {
    const QString script = write_file("web.js", "one");
    paper->set_script_path(script);
    next_choice = 0;
    run("m.ShowAsHtmlOnIE('x://y')");
    // Changing the file gives a new digest that is not on the list, so the user is asked again and
    // both digests end up listed.
    write_file("web.js", "two");
    run("m.ShowAsHtmlOnIE('x://y')");
    QCOMPARE(asked, 2);
    QCOMPARE(trust_list(),
             script_digest("one").toLatin1() + "\r\n" + script_digest("two").toLatin1() + "\r\n");
}

void TestTJEditor::abort_and_run_once() {
    paper->set_script_path(write_file("web.js", "x"));
    // Answer 2 shows nothing and leaves memo1 visible; answer 1 then shows the page once, and
    // neither answer writes the list file.
    next_choice = 2;
    run("m.ShowAsHtmlOnIE('x://y')");
    QVERIFY(!paper->editing->web_view());
    QVERIFY(paper->memo1->isVisible());
    next_choice = 1;
    run("m.ShowAsHtmlOnIE('x://y')");
    QVERIFY(paper->editing->web_view());
    QCOMPARE(asked, 2);
    QCOMPARE(trust_list(), QByteArray("(none)"));
}

void TestTJEditor::samples_do_what_they_say_data() {
    QTest::addColumn<QString>("sample");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("pattern");
    // Each row names a sample, the paper text to start from, what to read back and a pattern. In
    // the to-do text, "[ ] a" and "[ ] e" are open and "  [x] b" and "[X] c" are done, despite the
    // indent and the case, while "d [ ]" counts as neither: 2 and 2.
    QTest::newRow("to-do counter") << "todo.js"
                                   << "[ ] a\n  [x] b\n[X] c\nd [ ]\n[ ] e"
                                   << "title"
                                   << "^To do: 2  done: 2$";
    QTest::newRow("clock") << "clock.js"
                           << ""
                           << "text"
                           << "^\\d\\d:\\d\\d\\n\\d{4}/";
    QTest::newRow("countdown") << "countdown.js"
                               << ""
                               << "title"
                               << "^New Year: ";
    QTest::newRow("drawing") << "drawing.js"
                             << ""
                             << "canvas"
                             << "^true$";
}

void TestTJEditor::samples_do_what_they_say() {
    QFETCH(QString, sample);
    QFETCH(QString, text);
    QFETCH(QString, check);
    QFETCH(QString, pattern);
    paper->memo1->setPlainText(text);
    QFile file(QStringLiteral(SAMPLES_DIR "/") + sample);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The bare engine has no println, so a function that does nothing stands in for it.
    engine->globalObject().setProperty("println", engine->evaluate("(function () {})"));
    // The file name goes with the code so that errors from the sample name its file.
    const QJSValue done = engine->evaluate(QString::fromUtf8(file.readAll()), file.fileName());
    QVERIFY2(!done.isError(), qPrintable(done.toString()));
    const QString state = check == "title"  ? paper->title()
                          : check == "text" ? paper->memo1->toPlainText()
                                            : QVariant(paper->canvas_shown()).toString();
    QVERIFY2(QRegularExpression(pattern).match(state).hasMatch(), qPrintable(state));
}

// QTEST_MAIN, unlike the other suites, because papers are widgets and need a full application.
QTEST_MAIN(TestTJEditor)
#include "test_tjeditor.moc"
