/*
 * Drives Tfrmpict, the picture paper window, against FakePictureHost. The host records what the
 * paper asks of it (new papers, activations, errors) and gives it a temporary program folder that
 * already holds a clip subfolder. init makes a fresh host and paper for each test, and cleanup
 * drops the paper before the host, since the paper is built from the host. The tests cover fitting
 * and framing a loaded picture, rotating and reloading, failed loads, Shift-drawn strokes and the
 * file they leave, undo and clear, dropped and pasted pictures, wheel browsing, the size and memo
 * dialogs, and pictures with their own alpha.
 */
#include "date_time.h"
#include "picture_host.h"
#include "tfrmexp.h"
#include "tfrmpict.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

// Stands in for the main controller around the picture papers under test.
class FakePictureHost : public PictureHost {
public:
    Clock clock_;
    QTemporaryDir folder;
    // Read and written through the host overrides, so a test can set it and see the paper change
    // it.
    int default_size = 200;
    struct Request {
        QPoint at;
        QString file;
        int max_size;
    };
    // One entry for each create_picture_paper call, in call order.
    QList<Request> created;
    QList<QWidget*> activated;
    QStringList errors;

    // The clip folder exists before any test writes strokes or pastes a picture.
    FakePictureHost() { QDir(folder.path()).mkpath("clip"); }
    const Clock& clock() const override { return clock_; }
    QString program_folder() const override { return folder.path(); }
    int default_picture_size() const override { return default_size; }
    void set_default_picture_size(int size) override { default_size = size; }
    void create_picture_paper(int left, int top, const QString& file, int max_size) override {
        created.append({{left, top}, file, max_size});
    }
    void picture_paper_activated(QWidget* paper) override { activated.append(paper); }
    void show_error(const QString& text) override { errors.append(text); }
    QMenu* program_menu() const override { return nullptr; }
};

class TestTfrmpict : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void picture_is_fitted_and_framed_by_the_window_data();
    void picture_is_fitted_and_framed_by_the_window();
    void without_compositing_the_window_keeps_the_visible_pixels();
    void rotation_is_undone_by_reloading();
    void unreadable_picture_changes_nothing_data();
    void unreadable_picture_changes_nothing();
    void shift_click_stores_a_dot();
    void undo_and_clear_follow_the_file_rules();
    void stroke_in_hand_meets_the_strokes_below();
    void strokes_are_read_when_shown();
    void dropped_files_make_new_papers();
    void pasted_picture_is_kept_in_clip();
    void wheel_browses_the_folder();
    void maximum_size_has_a_floor_and_can_become_the_default();
    void picture_with_own_alpha_disables_what_it_cannot_do();
    void memo_dialog_leaves_the_paper_in_sight();

private:
    // Saves a picture filled with a half-transparent colour and returns its path; formats without
    // alpha keep only the colour. A failed save only warns, so the load that follows fails the
    // test.
    QString write_picture(const QString& name, QSize size, QImage::Format format);
    std::unique_ptr<FakePictureHost> host;
    std::unique_ptr<Tfrmpict> paper;
};

// The temporary folder must exist before the paper is built on the host.
void TestTfrmpict::init() {
    host = std::make_unique<FakePictureHost>();
    QVERIFY(host->folder.isValid());
    paper = std::make_unique<Tfrmpict>(*host, nullptr);
}

// The paper goes first, while the host it was built from still exists.
void TestTfrmpict::cleanup() {
    paper.reset();
    host.reset();
}

QString TestTfrmpict::write_picture(const QString& name, QSize size, QImage::Format format) {
    QImage image(size, format);
    image.fill(QColor(40, 90, 200, 128));
    const QString path = host->folder.filePath(name);
    if (!image.save(path))
        qWarning("cannot write %s", qPrintable(path));
    return path;
}

void TestTfrmpict::picture_is_fitted_and_framed_by_the_window_data() {
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("fitted");
    QTest::newRow("wide") << QSize(400, 300) << QSize(180, 135);
    QTest::newRow("tall") << QSize(300, 400) << QSize(135, 180);
    QTest::newRow("small enough") << QSize(100, 80) << QSize(100, 80);
}

void TestTfrmpict::picture_is_fitted_and_framed_by_the_window() {
    QFETCH(QSize, source);
    QFETCH(QSize, fitted);
    // A cap of 180 limits the longer side and keeps the aspect ratio, so 400x300 becomes 180x135,
    // and pictures already within the cap keep their size.
    paper->max_size = 180;
    QVERIFY(paper->load_picture(write_picture("p.bmp", source, QImage::Format_RGB888)));
    QCOMPARE(paper->picture().size(), fitted);
    // The shadow border takes 6 columns each side, 5 rows above and 7 below,
    // with 10 transparent rows above it for the pin.
    const QSize window = fitted + QSize(12, 22);
    QCOMPARE(paper->layer().size(), window);
    QCOMPARE(paper->size(), window);
}

void TestTfrmpict::without_compositing_the_window_keeps_the_visible_pixels() {
    // The offscreen platform has no compositing manager.
    paper->pin = false;
    // With the pin turned off, the mask after Button3Click leaves out the clear rows above the
    // border but keeps the picture and the faint shadow edge.
    paper->Button3Click();
    const QRegion shape = paper->mask();
    QVERIFY(!shape.contains(QPoint(5, 3)));  // the clear rows above the border
    QVERIFY(shape.contains(QPoint(20, 30))); // the picture
    QVERIFY(shape.contains(QPoint(0, 50)));  // the faint edge of the shadow
}

void TestTfrmpict::rotation_is_undone_by_reloading() {
    paper->max_size = 180;
    QVERIFY(paper->load_picture(write_picture("p.bmp", {400, 300}, QImage::Format_RGB888)));
    // The turned picture is 135x180 in a 147x202 window. Reloading picture_path gives 180x135
    // again, so the turn does not reach the file.
    paper->Rotate1Click();
    QCOMPARE(paper->picture().size(), QSize(135, 180));
    QCOMPARE(paper->size(), QSize(147, 202));
    paper->load_picture(paper->picture_path);
    QCOMPARE(paper->picture().size(), QSize(180, 135));
}

void TestTfrmpict::unreadable_picture_changes_nothing_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("errors");
    // A missing file or an extension that is not a picture fails quietly. A picture extension
    // whose bytes cannot be decoded reports one error through the host.
    QTest::newRow("missing") << "gone.png" << QByteArray() << 0;
    QTest::newRow("not a picture type") << "notes.txt" << QByteArray("text") << 0;
    QTest::newRow("corrupt jpeg") << "bad.jpg" << QByteArray("\xff\xd8\xff\xe0 broken", 12) << 1;
    QTest::newRow("truncated png")
        << "cut.png" << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << 1;
}

void TestTfrmpict::unreadable_picture_changes_nothing() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(int, errors);
    const QString shown = write_picture("shown.bmp", {60, 40}, QImage::Format_RGB888);
    QVERIFY(paper->load_picture(shown));
    const QString path = host->folder.filePath(name);
    // The missing row writes no file at all.
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // The failed load must leave the earlier picture and its path in place.
    QVERIFY(!paper->load_picture(path));
    QCOMPARE(paper->picture_path, shown);
    QCOMPARE(paper->picture().size(), QSize(60, 40));
    QCOMPARE(host->errors.size(), errors);
}

void TestTfrmpict::shift_click_stores_a_dot() {
    paper->show();
    paper->Button3Click();
    paper->pen_color = 0x0000ff; // red
    const QImage before = paper->layer();
    // A Shift press and release on one point with no move stores one point and its marker, 16
    // bytes in all.
    QTest::mousePress(paper.get(), Qt::LeftButton, Qt::ShiftModifier, {50, 60});
    QTest::mouseRelease(paper.get(), Qt::LeftButton, Qt::ShiftModifier, {50, 60});

    QFile file(paper->stroke_file());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray::fromHex("320000003c00000078ecffffff000000"));
    // A short dash of the 2-pixel pen shows at the point.
    const QColor dot = paper->layer().pixelColor(50, 59);
    QVERIFY2(dot.red() > dot.blue() + 40, qPrintable(dot.name()));
    QCOMPARE(paper->layer().pixelColor(80, 60), before.pixelColor(80, 60));
}

void TestTfrmpict::undo_and_clear_follow_the_file_rules() {
    paper->show();
    paper->Button3Click();
    // Two Shift-drags along rows 40 and 70. Each gives three entries, so the file holds 6 entries
    // of 8 bytes.
    for (int y : {40, 70}) {
        QTest::mousePress(paper.get(), Qt::LeftButton, Qt::ShiftModifier, {30, y});
        QTest::mouseMove(paper.get(), {90, y});
        QTest::mouseRelease(paper.get(), Qt::LeftButton, Qt::ShiftModifier, {90, y});
    }
    QFile file(paper->stroke_file());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray both = file.readAll();
    file.close();
    QCOMPARE(both.size(), 6 * 8);

    // Undo keeps the file until nothing is left; the undone stroke is gone
    // from the screen at once.
    paper->Penclear1Click();
    // After one undo, three entries remain in memory and the file still holds both strokes.
    QCOMPARE(paper->strokes().size(), size_t(3));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), both);
    file.close();
    // "Stay on top" makes a new native window and shows it again; the file
    // still holds the undone stroke, which must not come back.
    for (int toggle = 0; toggle < 2; ++toggle) {
        paper->stayontop1Click();
        QCOMPARE(paper->strokes().size(), size_t(3));
    }
    // The second undo empties the list, and the file is removed instead of being left empty.
    paper->Penclear1Click();
    QVERIFY(paper->strokes().empty());
    QVERIFY(!QFile::exists(paper->stroke_file()));

    QTest::mousePress(paper.get(), Qt::LeftButton, Qt::ShiftModifier, {30, 40});
    QTest::mouseRelease(paper.get(), Qt::LeftButton, Qt::ShiftModifier, {30, 40});
    QVERIFY(QFile::exists(paper->stroke_file()));
    // Penclear2Click also empties the list and removes the file.
    paper->Penclear2Click();
    QVERIFY(paper->strokes().empty());
    QVERIFY(!QFile::exists(paper->stroke_file()));
}

// A stroke is drawn over the strokes before it kept in one picture: what
// shows when it is finished is what drawing everything again shows.
void TestTfrmpict::stroke_in_hand_meets_the_strokes_below() {
    // Two finished strokes, closed by green and red markers, are written to the file before the
    // paper is shown. render_all then draws them into the layer.
    const Strokes below{{20, 30}, {90, 30}, {end_marker_x, 0x00ff00},
                        {20, 50}, {90, 50}, {end_marker_x, 0xff0000}};
    QVERIFY(write_stroke_file(paper->stroke_file(), below).isEmpty());
    paper->show();
    paper->render_all();
    paper->pen_color = 0x0000ff;
    QTest::mousePress(paper.get(), Qt::LeftButton, Qt::ShiftModifier, {50, 20});
    QTest::mouseMove(paper.get(), {50, 45});
    // The layer is taken mid-stroke, when the pen has crossed row 30 but not yet reached row 55.
    const QImage while_drawing = paper->layer();
    QTest::mouseMove(paper.get(), {50, 60});
    QTest::mouseRelease(paper.get(), Qt::LeftButton, Qt::ShiftModifier, {50, 60});
    const QImage drawn = paper->layer();
    paper->render_all();
    // Drawing stroke by stroke must give the same layer as drawing everything again.
    QCOMPARE(drawn, paper->layer());
    QCOMPARE(while_drawing.pixelColor(80, 29), paper->layer().pixelColor(80, 29)); // green below
    QVERIFY(while_drawing.pixelColor(50, 55) != drawn.pixelColor(50, 55)); // not yet drawn there
}

void TestTfrmpict::strokes_are_read_when_shown() {
    const Strokes strokes{{10, 20}, {11, 21}, {end_marker_x, 0x00ff00}};
    QVERIFY(write_stroke_file(paper->stroke_file(), strokes).isEmpty());
    // The paper does not read the stroke file when it is built, only when it is shown.
    QVERIFY(paper->strokes().empty());
    paper->show();
    QCOMPARE(paper->strokes(), strokes);
}

void TestTfrmpict::dropped_files_make_new_papers() {
    host->default_size = 240;
    const QString first = write_picture("a.bmp", {30, 20}, QImage::Format_RGB888);
    // The first file loads into this paper. Each further file, even one that does not exist, asks
    // the host for a new paper with the host's default size, starting at (120, 120) and moving 20
    // pixels down and right for each one.
    paper->drop_files({first, "/x/b.jpg", "/x/c.png"});
    QCOMPARE(paper->picture_path, first);
    QCOMPARE(host->created.size(), 2);
    QCOMPARE(host->created[0].at, QPoint(120, 120));
    QCOMPARE(host->created[1].at, QPoint(140, 140));
    QCOMPARE(host->created[1].file, QString("/x/c.png"));
    QCOMPARE(host->created[1].max_size, 240);
}

void TestTfrmpict::pasted_picture_is_kept_in_clip() {
    // Text alone on the clipboard pastes nothing and leaves the path empty.
    QGuiApplication::clipboard()->setText("no picture");
    paper->paste1Click();
    QVERIFY(paper->picture_path.isEmpty());

    QImage copied(90, 60, QImage::Format_RGB32);
    copied.fill(Qt::magenta);
    QGuiApplication::clipboard()->setImage(copied);
    paper->paste1Click();
    const QFileInfo saved(paper->picture_path);
    QCOMPARE(saved.absolutePath(), QDir(host->folder.filePath("clip")).absolutePath());
    // A pasted picture is saved in clip under a name made of a tilde, 17 digits and .bmp.
    QVERIFY2(QRegularExpression("^~\\d{17}\\.bmp$").match(saved.fileName()).hasMatch(),
             qPrintable(saved.fileName()));
    QCOMPARE(paper->picture().size(), QSize(90, 60));
    QCOMPARE(paper->picture().pixelColor(10, 10), QColor(Qt::magenta));
}

void TestTfrmpict::wheel_browses_the_folder() {
    const QString a = write_picture("A.bmp", {30, 20}, QImage::Format_RGB888);
    const QString b = write_picture("b.png", {31, 20}, QImage::Format_RGB888);
    const QString c = write_picture("C.jpg", {32, 20}, QImage::Format_RGB888);
    // Browsing puts the files in the order A, b, C, so names are compared without regard to case,
    // and browsing wraps at both ends.
    paper->browse_folder(1);
    QVERIFY(paper->picture_path.isEmpty()); // the placeholder does not browse
    QVERIFY(paper->load_picture(c));
    paper->browse_folder(1);
    QCOMPARE(paper->picture_path, a); // past the last comes the first
    paper->browse_folder(-1);
    QCOMPARE(paper->picture_path, c);
    paper->browse_folder(-1);
    QCOMPARE(paper->picture_path, b);
}

void TestTfrmpict::maximum_size_has_a_floor_and_can_become_the_default() {
    QVERIFY(paper->load_picture(write_picture("p.bmp", {400, 300}, QImage::Format_RGB888)));
    // SetMinimumsize1Click blocks in the modal dialog, so this zero-delay timer runs inside the
    // dialog's event loop. It asks for 30 and also makes that size the default.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<Tfrmexp*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->SpinEdit2->setValue(30);
        dialog->CheckBox_maxdefault->setChecked(true);
        dialog->Button1->click();
    });
    paper->SetMinimumsize1Click();
    // The 30 asked for is raised to 50. 400x300 then fits as 50x37, with the 37.5 coming out as
    // 37.
    QCOMPARE(paper->max_size, 50);
    QCOMPARE(host->default_size, 50);
    QCOMPARE(paper->picture().size(), QSize(50, 37));
}

// The memo page previews on the paper; on top of it, it would hide that.
void TestTfrmpict::memo_dialog_leaves_the_paper_in_sight() {
    paper->move(40, 60);
    paper->show();
    paper->Button3Click();
    QRect dialog_place;
    // The dialog's frame is recorded while it is open. After Button7, memo_text holds the text
    // that was typed.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<Tfrmexp*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog_place = dialog->frameGeometry();
        dialog->Memo1->setPlainText("seen");
        dialog->Button7->click();
    });
    paper->memo1Click();
    QVERIFY(!dialog_place.isEmpty());
    QVERIFY2(!dialog_place.intersects(paper->frameGeometry()),
             qPrintable(QString("%1,%2").arg(dialog_place.x()).arg(dialog_place.y())));
    QCOMPARE(paper->memo_text, QString("seen"));
}

void TestTfrmpict::picture_with_own_alpha_disables_what_it_cannot_do() {
    // A PNG with its own alpha is shown at its full 300x250, with no frame added, despite the cap
    // of 100.
    const QString rgba = write_picture("own.png", {300, 250}, QImage::Format_ARGB32);
    paper->max_size = 100;
    QVERIFY(paper->load_picture(rgba));
    QVERIFY(paper->has_alpha());
    QCOMPARE(paper->size(), QSize(300, 250));
    paper->refresh_menu();
    // With its own alpha, the paper disables the pin, rotate, size and pin colour actions, while
    // Frame1 stays enabled.
    for (QAction* action : {paper->pin1, paper->Rotate1, paper->SetMinimumsize1, paper->Pincolor1})
        QVERIFY2(!action->isEnabled(), qPrintable(action->text()));
    QVERIFY(paper->Frame1->isEnabled());

    QVERIFY(paper->load_picture(write_picture("plain.png", {300, 250}, QImage::Format_RGB888)));
    QVERIFY(!paper->has_alpha());
    // A plain picture is capped to 100x83, because 250·100/300 ≈ 83.3. Adding 12x22 gives a
    // 112x105 window.
    QCOMPARE(paper->size(), QSize(112, 105));
    paper->refresh_menu();
    QVERIFY(paper->pin1->isEnabled());
}

QTEST_MAIN(TestTfrmpict)
#include "test_tfrmpict.moc"
