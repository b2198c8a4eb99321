/*
 * Tests the recovery copies the controller keeps for changes its paper files do not hold yet. A
 * changed text paper gets a file at recovery/<id>, and unsaved().flush_and_wait() lets a check
 * wait until pending copies are written. A save, a move to the trash can or a close without saving
 * removes the copy, while the paper file in data/ is written only by saves. A controller destroyed
 * without close_query stands in for a crash, and the next controller's load_all_papers reads the
 * copy back. Picture papers share one copy at recovery/pictures.
 */
#include "main_timer.h"
#include "message_box.h"
#include "paper_file.h"
#include "paper_layout.h"
#include "tfrmmain.h"
#include "tfrmpaper.h"
#include "tfrmpict.h"
#include "title_button.h"
#include "unsaved_papers.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <functional>
#include <memory>

// Recovery copies of what the paper files do not hold yet, in the main
// controller of this process: written within two seconds of a change, gone
// once the paper is saved, read back by the next start.
class TestUnsavedPapers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void every_change_reaches_a_copy_data();
    void every_change_reaches_a_copy();
    void copy_goes_with_the_changes_data();
    void copy_goes_with_the_changes();
    void untouched_papers_cost_nothing();
    void next_start_reads_the_copy();
    void picture_papers_come_back_from_their_copy();

private:
    QString path(const QString& name) const { return home->filePath(name); }
    QString copy_of(const Tfrmpaper* paper) const { return path("recovery/" + paper->paper_id()); }
    std::unique_ptr<QTemporaryDir> home;
    Clock clock;
};

namespace {

// Longer than the copy may take, with room for a busy machine.
constexpr int copy_wait_ms = 2500;

using Change = std::function<void(Tfrmpaper&)>;

// Gives the paper's record, or nullopt when the file cannot be read, so a test can reach one field
// in one line.
std::optional<PaperRecord> record_in(const QString& file) {
    auto content = read_paper_file(file);
    return content ? std::optional(content->record) : std::nullopt;
}

} // namespace

void TestUnsavedPapers::init() {
    home = std::make_unique<QTemporaryDir>();
    QVERIFY(home->isValid());
    qputenv("QUILLOMATIC_HOME", home->path().toUtf8());
}

void TestUnsavedPapers::every_change_reaches_a_copy_data() {
    // Each row pairs a change made through the paper's own methods with a test that finds that
    // change in a file read back.
    QTest::addColumn<Change>("change");
    QTest::addColumn<std::function<bool(const PaperFileContent&)>>("shows");
    using Shows = std::function<bool(const PaperFileContent&)>;
    QTest::newRow("typing") << Change([](Tfrmpaper& p) {
        p.memo1->insertPlainText("typed");
    }) << Shows([](const auto& c) { return c.body->toPlainText() == "typed"; });
    QTest::newRow("formatting") << Change([](Tfrmpaper& p) {
        p.memo1->setPlainText("text");
        p.memo1->selectAll();
        p.memo1->setFontWeight(QFont::Bold);
    }) << Shows([](const auto& c) { return c.body->toHtml().contains("font-weight:700"); });
    QTest::newRow("title") << Change([](Tfrmpaper& p) { p.set_title("A title"); })
                           << Shows([](const auto& c) { return c.record.title == "A title"; });
    QTest::newRow("colours") << Change([](Tfrmpaper& p) {
        p.apply_color_set(3);
    }) << Shows([](const auto& c) { return c.record.colors == *paper_color_set(3); });
    QTest::newRow("place") << Change([](Tfrmpaper& p) { p.move(321, 234); })
                           << Shows([](const auto& c) { return c.record.left == 321; });
    QTest::newRow("size") << Change([](Tfrmpaper& p) { p.resize(333, 222); })
                          << Shows([](const auto& c) { return c.record.width == 333; });
    QTest::newRow("lock") << Change([](Tfrmpaper& p) { p.btn_lockClick(); })
                          << Shows([](const auto& c) { return c.record.locked; });
    QTest::newRow("rolled up") << Change([](Tfrmpaper& p) { p.Image1DblClick(); })
                               << Shows([](const auto& c) { return c.record.rolled_height > 0; });
    QTest::newRow("scroll bars") << Change([](Tfrmpaper& p) { p.ShowScrollBar1Click(); })
                                 << Shows([](const auto& c) { return c.record.scroll_bars; });
    QTest::newRow("repeat interval")
        << Change([](Tfrmpaper& p) { p.set_script_interval(30); })
        << Shows([](const auto& c) { return c.record.script_interval == 30; });
}

void TestUnsavedPapers::every_change_reaches_a_copy() {
    QFETCH(Change, change);
    QFETCH(std::function<bool(const PaperFileContent&)>, shows);
    Tfrmmain main_controller(clock);
    Tfrmpaper* paper = main_controller.create_text_paper();
    // Saving and flushing first means no copy exists, so the copy found later can only come from
    // the change.
    QVERIFY(paper->save1Click());
    main_controller.unsaved().flush_and_wait();
    QVERIFY(!QFileInfo::exists(copy_of(paper)));

    change(*paper);

    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(copy_of(paper)), copy_wait_ms);
    main_controller.unsaved().flush_and_wait();
    const auto copy = read_paper_file(copy_of(paper));
    QVERIFY(copy);
    QVERIFY(shows(*copy));
    // The paper file itself is written by saves alone.
    const auto saved = read_paper_file(path("data/" + paper->paper_id()));
    // The saved file must not show the change.
    QVERIFY(saved && !shows(*saved));
}

void TestUnsavedPapers::copy_goes_with_the_changes_data() {
    QTest::addColumn<Change>("end");
    QTest::addColumn<bool>("file_has_the_text");
    // Saving and the trash can both write the typed text into the paper file. A shift-click on
    // btn_close3 closes without saving, so the file keeps its empty body.
    QTest::newRow("save") << Change([](Tfrmpaper& p) { QVERIFY(p.save1Click()); }) << true;
    QTest::newRow("trash can") << Change([](Tfrmpaper& p) { QVERIFY(p.c1Click()); }) << true;
    QTest::newRow("closed without saving") << Change([](Tfrmpaper& p) {
        QTest::mouseClick(p.btn_close3, Qt::LeftButton, Qt::ShiftModifier);
    }) << false;
}

void TestUnsavedPapers::copy_goes_with_the_changes() {
    QFETCH(Change, end);
    QFETCH(bool, file_has_the_text);
    Tfrmmain main_controller(clock);
    Tfrmpaper* paper = main_controller.create_text_paper();
    QVERIFY(paper->save1Click());
    paper->memo1->insertPlainText("typed");
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(copy_of(paper)), copy_wait_ms);

    end(*paper);

    // Flushing first means a copy still being written cannot appear after the check.
    main_controller.unsaved().flush_and_wait();
    QVERIFY(!QFileInfo::exists(copy_of(paper)));
    const auto saved = read_paper_file(path("data/" + paper->paper_id()));
    QVERIFY(saved);
    QCOMPARE(saved->body->toPlainText(), file_has_the_text ? QString("typed") : QString());
}

void TestUnsavedPapers::untouched_papers_cost_nothing() {
    Tfrmmain main_controller(clock);
    for (int n = 0; n < 3; ++n)
        main_controller.create_text_paper()->memo1->setPlainText(QString::number(n));
    // All three papers are written by the exit itself, and no copies are left behind.
    QVERIFY(main_controller.close_query());
    QCOMPARE(QDir(path("recovery")).entryList(QDir::Files), QStringList());
    // A file in other bytes than this version writes, as another version
    // may have written it.
    const QString other_bytes = path("data/" + main_controller.paper_list[0]->paper_id());
    const auto content = read_paper_file(other_bytes);
    QVERIFY(content);
    QVERIFY(save_paper_file(content->file_name,
                            paper_file_bytes(content->record, *content->body, QTextCharFormat()),
                            path("data"), path("."))
                .isEmpty());
    // The times are taken after the rewrite so the checks below compare against the state the next
    // controller loads.
    const QDateTime saved = QFileInfo(path("data")).lastModified();
    const QDateTime written = QFileInfo(other_bytes).lastModified();
    // Loaded papers are saved as loaded: no copy, and the autosave writes
    // nothing.
    Tfrmmain next(clock);
    next.load_all_papers({});
    QCOMPARE(next.paper_list.size(), 3);
    // Gives the newly loaded controller more than a second of event-loop time, in which a loaded
    // paper must not start a copy.
    QTest::qWait(1200);
    next.settings_.ini_useautosave = true;
    next.settings_.ini_autosave_min = 1;
    // With ini_autosave_min 1 and 60 ticks counted, autosave_due is true, so this tick runs an
    // autosave. The unchanged data folder time shows it wrote nothing.
    next.main_timer->autosave_ticks = 60;
    next.main_timer->Timer1Timer();
    QCOMPARE(QDir(path("recovery")).entryList(QDir::Files), QStringList());
    QCOMPARE(QFileInfo(path("data")).lastModified(), saved);
    // Nor does the exit write them: only the paper typed into.
    Tfrmpaper* typed_into = next.paper_list[1];
    typed_into->memo1->setPlainText("typed");
    QVERIFY(next.close_query());
    QCOMPARE(QFileInfo(other_bytes).lastModified(), written);
    QCOMPARE(read_paper_file(path("data/" + typed_into->paper_id()))->body->toPlainText(),
             QString("typed"));
}

void TestUnsavedPapers::next_start_reads_the_copy() {
    QString id;
    {
        // Destroyed at the closing brace without close_query. The paper was never saved, so only
        // its copy holds the text and title.
        Tfrmmain crashed(clock);
        crashed.load_all_papers({});
        Tfrmpaper* paper = crashed.create_text_paper();
        paper->memo1->insertPlainText("typed, never saved");
        paper->set_title("Notes");
        id = paper->paper_id();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(copy_of(paper)), copy_wait_ms);
        crashed.unsaved().flush_and_wait();
        // Gone without its close query, as in a crash.
    }
    QVERIFY(!QFileInfo::exists(path("data/" + id)));

    Tfrmmain next(clock);
    next.load_all_papers({});
    QCOMPARE(next.paper_list.size(), 1);
    Tfrmpaper* paper = next.paper_list.first();
    QCOMPARE(paper->paper_id(), id);
    QCOMPARE(paper->memo1->toPlainText(), QString("typed, never saved"));
    QCOMPARE(paper->title(), QString("Notes"));
    // The copy stays until the paper is saved: another crash loses nothing.
    QTest::qWait(1200);
    QVERIFY(QFileInfo::exists(copy_of(paper)));
    QVERIFY(next.close_query());
    QVERIFY(!QFileInfo::exists(copy_of(paper)));
    QCOMPARE(record_in(path("data/" + id))->title, QString("Notes"));
}

void TestUnsavedPapers::picture_papers_come_back_from_their_copy() {
    {
        Tfrmmain crashed(clock);
        crashed.load_all_papers({});
        // An empty path makes a picture paper with no picture. Creating it alone is enough to
        // write recovery/pictures.
        crashed.new_picture_paper(140, 160, QString(), 200);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(path("recovery/pictures")), copy_wait_ms);
        // The move after the first copy must reach a later one; the wait and flush make sure it
        // was written before the controller goes.
        crashed.picture_list.first()->move(150, 170);
        QTest::qWait(1200);
        crashed.unsaved().flush_and_wait();
    }
    Tfrmmain next(clock);
    next.load_all_papers({});
    QCOMPARE(next.picture_list.size(), 1);
    QCOMPARE(next.picture_list.first()->pos(), QPoint(150, 170));
    QVERIFY(next.close_query());
    QVERIFY(!QFileInfo::exists(path("recovery/pictures")));
    // After the clean exit, the picture comes back without the copy, from what close_query stored.
    Tfrmmain after_a_clean_exit(clock);
    after_a_clean_exit.load_all_papers({});
    QCOMPARE(after_a_clean_exit.picture_list.size(), 1);
}

QTEST_MAIN(TestUnsavedPapers)
#include "test_unsaved_papers.moc"
