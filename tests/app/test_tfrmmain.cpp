/*
 * Runs a Tfrmmain main controller through the life of its papers. It covers creating text papers
 * from the settings file, saving them in close_query, and restoring them from the trash can. It
 * also covers reading picture papers from the ini file, laying papers out for a bar height, and
 * handling a command line. Each test works in a fresh temporary program folder, so the test can
 * check the ini.ini, data/ and picture entries the controller writes there. Failures are forced by
 * putting a folder where a file must go, or by filling the disk with FullDisk. Before a call that
 * should report, MessageBoxes::set_next_answer primes the box, and answered_texts afterwards shows
 * what the user was told.
 */
#include "full_disk.h"
#include "main_timer.h"
#include "message_box.h"
#include "paper_file.h"
#include "tfrmmain.h"
#include "tfrmpaper.h"
#include "tfrmpict.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <memory>

// The main controller in this process, with its own program folder.
class TestTfrmmain : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void new_paper_takes_settings_and_colour_data();
    void new_paper_takes_settings_and_colour();
    void unwritable_settings_keep_the_program_open();
    void failed_paper_save_keeps_the_program_open_data();
    void failed_paper_save_keeps_the_program_open();
    void failed_restore_leaves_the_paper_in_the_trash_can();
    void paper_too_long_to_show_is_left_in_its_file();
    void picture_papers_come_back_after_a_restart();
    void unreadable_picture_shows_the_placeholder_while_it_is_reported();
    void bar_height_lays_out_every_visible_paper_data();
    void bar_height_lays_out_every_visible_paper();
    void command_line_colours_the_new_paper_data();
    void command_line_colours_the_new_paper();

private:
    // Replaced in init, so the previous test's QTemporaryDir is destroyed and, with its default
    // auto-removal, its folder and files go with it.
    std::unique_ptr<QTemporaryDir> home;
    QString path(const QString& name) const { return home->filePath(name); }
    // Handed to every Tfrmmain the tests build.
    Clock clock;
};

// Qt Test calls init before every test function, so each test starts with an empty folder, and the
// variable is set before any controller in that test exists.
void TestTfrmmain::init() {
    home = std::make_unique<QTemporaryDir>();
    QVERIFY(home->isValid());
    qputenv("QUILLOMATIC_HOME", home->path().toUtf8());
}

// An empty ini gives the defaults, and index 0 picks a colour set together with a stored size.
// Index 7 lies outside the menu, so the colour falls back to new_paper_colors.paper_color while
// the size stays at the 150 x 60 default.
void TestTfrmmain::new_paper_takes_settings_and_colour_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<quint32>("paper_color");
    QTest::addColumn<QSize>("size");
    QTest::newRow("defaults: yellow 150 x 60")
        << QByteArray() << rgb(255, 247, 171) << QSize(150, 60);
    QTest::newRow("red set, own size")
        << QByteArray("[setting]\ndefault_paperwidth=210\ndefault_paperheight=99\n"
                      "[globalsetting]\nini_defaultpapercolor=0\n")
        << rgb(255, 225, 229) << QSize(210, 99);
    QTest::newRow("index outside the menu keeps the new-paper colours")
        << QByteArray("[globalsetting]\nini_defaultpapercolor=7\n") << new_paper_colors.paper_color
        << QSize(150, 60);
}

// The ini is written before the controller is built, so the row's settings are in place from the
// start. A successful close_query must then leave the paper's file under data/.
void TestTfrmmain::new_paper_takes_settings_and_colour() {
    QFETCH(QByteArray, ini);
    QFETCH(quint32, paper_color);
    QFETCH(QSize, size);
    QFile file(path("ini.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(ini);
    file.close();

    Tfrmmain main_controller(clock);
    Tfrmpaper* paper = main_controller.create_text_paper();
    QCOMPARE(main_controller.paper_list.size(), 1);
    QCOMPARE(paper->colors().paper_color, paper_color);
    QCOMPARE(paper->size(), size);
    // Only checks that the paper lands inside the 50 x 50 square whose corner is 120,120; any
    // place within it passes.
    const QPoint offset = paper->pos() - QPoint(120, 120);
    QVERIFY(offset.x() >= 0 && offset.x() < 50 && offset.y() >= 0 && offset.y() < 50);
    QCOMPARE(paper->windowTitle(), paper->paper_id());
    QVERIFY(main_controller.close_query());
    QVERIFY(QFile::exists(path("data/" + paper->paper_id())));
}

// close_query returns false when the settings cannot be written. After the box is answered,
// nothing of the shutdown has started.
void TestTfrmmain::unwritable_settings_keep_the_program_open() {
    // A folder where the settings file should be: it cannot be replaced.
    QVERIFY(QDir(home->path()).mkpath("ini.ini"));
    Tfrmmain main_controller(clock);
    main_controller.create_text_paper()->memo1->setPlainText("kept");
    // The answer is primed before close_query because the box appears during that call and would
    // otherwise wait for a user.
    MessageBoxes::set_next_answer(QMessageBox::Ok);
    QVERIFY(!main_controller.close_query());
    QVERIFY(MessageBoxes::answered_texts().last().contains(path("ini.ini")));
    // It goes on running as before, timer and all.
    QVERIFY(!main_controller.closing());
    QVERIFY(main_controller.main_timer->running());
    // The papers were saved before the settings.
    QCOMPARE(QDir(path("data")).entryList(QDir::Files).size(), 1);
}

// Both values of settings_.useMultiActive must give the same result when a paper cannot be saved.
void TestTfrmmain::failed_paper_save_keeps_the_program_open_data() {
    QTest::addColumn<bool>("multi_active");
    QTest::newRow("papers owned by the program") << false;
    QTest::newRow("active individually") << true;
}

void TestTfrmmain::failed_paper_save_keeps_the_program_open() {
    QFETCH(bool, multi_active);
    Tfrmmain main_controller(clock);
    main_controller.settings_.useMultiActive = multi_active;
    Tfrmpaper* paper = main_controller.create_text_paper();
    paper->memo1->setPlainText("typed, not yet saved");
    // A folder where the paper file should be: it cannot be replaced.
    const QString paper_file = path("data/" + paper->paper_id());
    // The child folder makes paper_file a non-empty folder, so no save can put a file at that
    // path.
    QVERIFY(QDir().mkpath(paper_file + "/blocker"));
    MessageBoxes::set_next_answer(QMessageBox::Ok);
    QVERIFY(!main_controller.close_query());
    QVERIFY2(MessageBoxes::answered_texts().last().contains(paper_file),
             qPrintable(MessageBoxes::answered_texts().last()));
    // The settings were still written, and the text waits in the paper.
    QVERIFY(QFile::exists(path("ini.ini")));
    QCOMPARE(paper->memo1->toPlainText(), QString("typed, not yet saved"));
    QVERIFY(paper->isVisible());
    // Asked again, it tries again and tells again.
    MessageBoxes::set_next_answer(QMessageBox::Ok);
    // Counting the texts before the retry shows that the second close_query reports again rather
    // than staying silent after the first report.
    const int told = MessageBoxes::answered_texts().size();
    QVERIFY(!main_controller.close_query());
    QCOMPARE(MessageBoxes::answered_texts().size(), told + 1);
    QVERIFY(paper->isVisible());

    // With the blocking folder gone, the same controller closes and writes the file, so nothing
    // from the two failures is left in the way.
    QVERIFY(QDir(paper_file).removeRecursively());
    QVERIFY(main_controller.close_query());
    QVERIFY(QFile::exists(paper_file));
}

void TestTfrmmain::failed_restore_leaves_the_paper_in_the_trash_can() {
    // FullDisk fills the file system under the program folder; where it cannot be set up, the test
    // is skipped with its reason.
    FullDisk disk(home->path());
    if (!disk.available())
        QSKIP(disk.why_not());
    Tfrmmain main_controller(clock);
    Tfrmpaper* trashed = main_controller.create_text_paper();
    trashed->memo1->setPlainText("in the trash can");
    // c1Click sends the typed paper to the trash can and leaves its window in paper_list.
    QVERIFY(trashed->c1Click());
    const QString file = path("data/" + trashed->paper_id());
    disk.fill();

    // restore_paper_file returns the reason as text, and an empty string means the paper was
    // restored. On the full disk it fails, and the file still marks the paper as hidden.
    QVERIFY(!main_controller.restore_paper_file(file).isEmpty());
    QCOMPARE(main_controller.paper_list.size(), 1); // the trashed window alone
    QVERIFY(!read_paper_file(file)->record.visible);

    disk.free();
    // Once the disk is freed, the same file restores, and a second window joins the trashed one,
    // giving 2 entries.
    QCOMPARE(main_controller.restore_paper_file(file), QString());
    QCOMPARE(main_controller.paper_list.size(), 2);
    Tfrmpaper* restored = main_controller.paper_list.last();
    QVERIFY(restored->isVisible());
    QCOMPARE(restored->memo1->toPlainText(), QString("in the trash can"));
    // Restored once more from a list read before: the paper keeps one window.
    QCOMPARE(main_controller.restore_paper_file(file), QString());
    QCOMPARE(main_controller.paper_list.size(), 2);
    QVERIFY(read_paper_file(file)->record.visible);
}

// Laying out its paragraph would stall the program for seconds: the paper is
// not shown, neither at the start nor from the trash can, and its file stays
// as it was.
void TestTfrmmain::paper_too_long_to_show_is_left_in_its_file() {
    Tfrmmain main_controller(clock);
    QTextDocument body;
    // The first paragraph is within the limit; the second has max_paragraph_characters + 1
    // characters, one more than a paper shows in a paragraph.
    body.setPlainText("short\n" + QString(max_paragraph_characters + 1, u'x'));
    PaperRecord record;
    // The day count names the file: paper_id_of_day_count turns it into the id, so both saves
    // below write the same file that `file` points at.
    record.created = 46000.5;
    const QString file = path("data/" + paper_id_of_day_count(record.created));
    QVERIFY(QDir().mkpath(path("data")));
    // save_paper_file reports success with an empty string, which is why each call is checked with
    // isEmpty.
    QVERIFY(save_paper_file(paper_id_of_day_count(record.created),
                            paper_file_bytes(record, body, {}), path("data"), path("."))
                .isEmpty());
    // Reads the whole file, or an empty array if it cannot be opened; comparing before and after
    // shows load_paper_file left the file byte for byte.
    auto file_bytes = [&file] {
        QFile read(file);
        return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
    };
    const QByteArray bytes = file_bytes();

    QString why_not;
    QVERIFY(!main_controller.load_paper_file(file, &why_not));
    QCOMPARE(why_not, QString("it holds a paragraph of 1,048,577 characters, and a paper shows "
                              "up to 1,048,576 in one paragraph"));
    QVERIFY(main_controller.paper_list.isEmpty());
    QCOMPARE(file_bytes(), bytes);

    // The same body is stored again as hidden, that is, in the trash can, so that the restore path
    // meets the same over-long paragraph.
    record.visible = false;
    QVERIFY(save_paper_file(paper_id_of_day_count(record.created),
                            paper_file_bytes(record, body, {}), path("data"), path("."))
                .isEmpty());
    QVERIFY(
        main_controller.restore_paper_file(file).startsWith("The paper stays in the trash can"));
    QVERIFY(main_controller.paper_list.isEmpty());
    QVERIFY(!read_paper_file(file)->record.visible);
}

void TestTfrmmain::unreadable_picture_shows_the_placeholder_while_it_is_reported() {
    QFile broken(path("broken.jpg"));
    // The file holds text rather than image data, so reading it as a picture fails.
    QVERIFY(broken.open(QIODevice::WriteOnly) && broken.write("no picture at all") > 0);
    broken.close();
    Tfrmmain main_controller(clock);
    bool reported = false;
    QImage shown;
    // Looks at the paper while the box is up, then answers it.
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        reported = box && box->text().contains("Cannot read the picture");
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* picture = qobject_cast<Tfrmpict*>(window))
                shown = picture->layer();
        if (box)
            box->accept();
    });
    Tfrmpict* picture = main_controller.new_picture_paper(10, 20, path("broken.jpg"), 200);
    QVERIFY(reported);
    // A non-null layer the size of the window shows that a placeholder was painted even though the
    // picture could not be read.
    QVERIFY(!shown.isNull());
    QCOMPARE(shown.size(), picture->size());
    QCOMPARE(picture->pos(), QPoint(10, 20));
}

void TestTfrmmain::picture_papers_come_back_after_a_restart() {
    // The full entry has 15 comma-separated fields, and its sixth, a backslash-n escape between a
    // and b, comes back as memo_text with a CR LF break. The third field is max_size, which is 200
    // here and 180 in the five-field entry.
    const QByteArray full = "100,120,200,-1,/nowhere/p.jpg,a\\nb,Face,12,-1,0,1,2,"
                            "45000.50000000,255,0";
    const QByteArray five_fields = "5,6,180,0,/nowhere/q.png";
    QFile file(path("ini.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // count=3 lists three entries, but the one at index 2 has only four fields.
    file.write("[pict]\ncount=3\n0=" + full + "\n1=" + five_fields + "\n2=7,8,9,0\n");
    file.close();

    Tfrmmain main_controller(clock);
    main_controller.load_all_papers({});
    // An entry of four fields is no paper.
    QCOMPARE(main_controller.picture_list.size(), 2);
    Tfrmpict* stored = main_controller.picture_list[0];
    Tfrmpict* short_entry = main_controller.picture_list[1];
    QVERIFY(stored->stay_on_top());
    QCOMPARE(stored->memo_text, QString("a\r\nb"));
    QCOMPARE(stored->pos(), QPoint(100, 120));
    // A missing picture shows the placeholder with the paper's decorations.
    QCOMPARE(stored->picture().size(), QSize(197, 133));
    QVERIFY(short_entry->pin);
    QCOMPARE(short_entry->max_size, 180);

    // The paper activated last is written last; a removed one is not written,
    // and the entries above the new count are left as they were.
    main_controller.picture_paper_activated(stored);
    // close1Click removes the short entry before the close query writes the pict section.
    short_entry->close1Click();
    QVERIFY(main_controller.close_query());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    // The first entry must come back as the same text it was read from, so every field round-trips
    // unchanged.
    QVERIFY2(written.contains("count=1"), written.constData());
    QVERIFY2(written.contains("0=" + full + "\n"), written.constData());
    QVERIFY2(written.contains("1=" + five_fields + "\n"), written.constData());
}

// The asked height is kept within 15 to 30: 99 becomes 30 and 3 becomes 15. The 20-pixel paper
// grows to a bar of 28 or 30 but keeps its 20 when the bar shrinks to 15.
void TestTfrmmain::bar_height_lays_out_every_visible_paper_data() {
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("bar");
    QTest::addColumn<int>("short_height"); // of a paper 20 pixels high before
    QTest::newRow("higher bar") << 28 << 28 << 28;
    QTest::newRow("beyond the field's range") << 99 << 30 << 30;
    QTest::newRow("below it") << 3 << 15 << 20;
}

void TestTfrmmain::bar_height_lays_out_every_visible_paper() {
    QFETCH(int, asked);
    QFETCH(int, bar);
    QFETCH(int, short_height);
    Tfrmmain main_controller(clock);
    Tfrmpaper* tall = main_controller.create_text_paper();
    tall->resize(150, 90);
    Tfrmpaper* low = main_controller.create_text_paper();
    // Lowering the minimum lets the resize to 20 pixels take effect rather than being held at the
    // window's minimum height.
    low->setMinimumSize(1, 1);
    low->resize(150, 20);
    Tfrmpaper* rolled = main_controller.create_text_paper();
    // Image1DblClick rolls this paper up, so its height should follow the bar exactly.
    rolled->Image1DblClick();
    Tfrmpaper* hidden = main_controller.create_text_paper();
    hidden->hide();

    main_controller.set_bar_height(asked);

    QCOMPARE(main_controller.settings().paper_bar_height, bar);
    QCOMPARE(tall->height(), 90);
    QCOMPARE(low->height(), short_height);
    QCOMPARE(rolled->height(), bar);
    for (const Tfrmpaper* paper : {tall, low, rolled})
        QCOMPARE(paper->layout().bar_height, bar);
    // The hidden paper is not laid out: its layout still reports 15 whatever bar was asked for.
    QCOMPARE(hidden->layout().bar_height, 15);
}

void TestTfrmmain::command_line_colours_the_new_paper_data() {
    // In the comma text, /n followed by x makes a paper holding x, and /c followed by a name or a
    // number sets its colour. Without /c the paper takes the default set.
    QTest::addColumn<QString>("comma_text");
    QTest::addColumn<QColor>("paper");
    QTest::newRow("no colour: the default set") << "/n,x" << QColor(255, 247, 171);
    QTest::newRow("green") << "/n,x,/c,green" << QColor(221, 252, 208);
    QTest::newRow("hue 200") << "/n,x,/c,200" << QColor(217, 242, 255);
}

void TestTfrmmain::command_line_colours_the_new_paper() {
    QFETCH(QString, comma_text);
    QFETCH(QColor, paper);
    Tfrmmain main_controller(clock);
    main_controller.run_command_line(comma_text);
    QCOMPARE(main_controller.paper_list.size(), 1);
    Tfrmpaper* created = main_controller.paper_list[0];
    QCOMPARE(created->memo1->toPlainText(), QString("x"));
    // Below the text, where only the paper shows.
    const QPoint blank = created->memo1->mapTo(created, created->memo1->rect().center());
    QCOMPARE(created->grab().toImage().pixelColor(blank), paper);
}

QTEST_MAIN(TestTfrmmain)
#include "test_tfrmmain.moc"
