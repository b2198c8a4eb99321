#include "../dialogs/modal_dialog.h"
#include "date_time.h"
#include "fake_paper_host.h"
#include "full_disk.h"
#include "message_box.h"
#include "paper_colors.h"
#include "paper_expiry.h"
#include "paper_file.h"
#include "tfrmexp.h"
#include "title_button.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QDir>
#include <QMenu>
#include <QTest>
#include <QTextEdit>

#include <memory>

namespace {

// now is a day count, in the same unit as the expire date. The paper's fired flag and visibility
// take part, so a hidden or already fired paper can test as not due.
bool due_at(const Tfrmpaper& paper, double now) {
    return expiry_due(paper.expire_date(), now, paper.expiry_fired(), paper.isVisible());
}

} // namespace

class TestPaperRemoval : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void close_button_paths_data();
    void close_button_paths();
    void failed_deletion_tells_the_user();
    void deleting_an_unsaved_paper_is_no_error();
    void default_size_follows_a_trashed_paper_data();
    void default_size_follows_a_trashed_paper();
    void expiry_dialog_data();
    void expiry_dialog();
    void expiry_dialog_shows_the_papers_expiry();
    void expiry_actions_data();
    void expiry_actions();
    void fading_without_a_compositor_blends_the_colours();
    void trashed_paper_never_expires();
    void paper_whose_trashing_fails_stays_shown();

private:
    Tfrmpaper* make_paper(const PaperRecord& record = {});
    // The desktop's trash under the XDG data home set in init. Files moved there land in files/
    // and their origin in info/.
    QString trash_folder() const { return host->folder.filePath("xdg/Trash"); }
    std::unique_ptr<FakePaperHost> host;
};

namespace {

// The paper's day of creation in these tests; its id follows from it.
constexpr double created = 46000.25;

// Ends the modal dialog the paper opens with `answer`, run once the dialog
// shows. A dialog left open ends on its own instead of hanging the test.
void answer_expiry_dialog(QObject* context, const std::function<void(Tfrmexp&)>& answer) {
    QTimer::singleShot(0, context, [answer] {
        // If no Tfrmexp is modal, the answer is never run. The tests detect that afterwards
        // through a flag or an empty optional.
        if (auto* dialog = qobject_cast<Tfrmexp*>(QApplication::activeModalWidget()))
            answer(*dialog);
    });
    // Both timers take the paper as context, so neither fires once the paper is deleted.
    QTimer::singleShot(5000, context, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->done(timed_out);
    });
}

// The caption must match exactly, including any & mnemonic. It returns nullptr when nothing
// matches, and callers trigger the result without checking it.
QAction* menu_item(Tfrmpaper* paper, const QString& caption) {
    for (QAction* action : paper->PopupMenu1->actions())
        if (action->text() == caption)
            return action;
    return nullptr;
}

} // namespace

// The user's home and the desktop's trash lie in the test's folder, on the
// same file system as the papers, so the trash used is the user's own.
void TestPaperRemoval::init() {
    host = std::make_unique<FakePaperHost>();
    // The home folder must exist before HOME points at it.
    QVERIFY(QDir(host->folder.path()).mkpath("home"));
    qputenv("HOME", host->folder.filePath("home").toLocal8Bit());
    qputenv("XDG_DATA_HOME", host->folder.filePath("xdg").toLocal8Bit());
}

void TestPaperRemoval::cleanup() {
    qDeleteAll(host->papers);
    host.reset();
}

// Every paper gets the same creation day, position, 300 by 200 size and the body "saved text". It
// is built directly on the host, not through the host's make_paper. It is appended to host->papers
// so cleanup deletes it.
Tfrmpaper* TestPaperRemoval::make_paper(const PaperRecord& record) {
    PaperFileContent content;
    content.record = record;
    content.record.created = created;
    content.record.left = 100;
    content.record.top = 100;
    content.record.width = 300;
    content.record.height = 200;
    content.body = std::make_unique<QTextDocument>();
    content.body->setPlainText("saved text");
    auto* paper = new Tfrmpaper(*host, nullptr);
    host->papers.append(paper);
    paper->load_content(std::move(content), false);
    return paper;
}

void TestPaperRemoval::close_button_paths_data() {
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QList<QMessageBox::StandardButton>>("answers");
    QTest::addColumn<int>("questions");
    // What becomes of the paper file saved before the click.
    QTest::addColumn<QString>("file");
    QTest::addColumn<Qt::MouseButton>("mouse");
    const auto ok = QMessageBox::Ok, cancel = QMessageBox::Cancel, yes = QMessageBox::Yes,
               no = QMessageBox::No;
    using A = QList<QMessageBox::StandardButton>;
    // The answers are queued in order. A locked paper asks the lock question, answered OK or
    // Cancel, first. The confirmation then takes Yes for the paper's own trash can, No for the
    // desktop's trash and Cancel to keep the paper.
    QTest::newRow("no question trashes")
        << false << false << false << A{} << 0 << "in trash can" << Qt::LeftButton;
    QTest::newRow("locked, OK") << true << false << false << A{ok} << 1 << "in trash can"
                                << Qt::LeftButton;
    QTest::newRow("locked, Cancel")
        << true << false << false << A{cancel} << 1 << "kept" << Qt::LeftButton;
    QTest::newRow("confirm, Yes") << false << true << false << A{yes} << 1 << "in trash can"
                                  << Qt::LeftButton;
    QTest::newRow("confirm, No") << false << true << false << A{no} << 1 << "deleted"
                                 << Qt::LeftButton;
    QTest::newRow("confirm, Cancel")
        << false << true << false << A{cancel} << 1 << "kept" << Qt::LeftButton;
    QTest::newRow("locked OK, confirm No")
        << true << true << false << A{ok, no} << 2 << "deleted" << Qt::LeftButton;
    QTest::newRow("locked Cancel, no second question")
        << true << true << false << A{cancel} << 1 << "kept" << Qt::LeftButton;
    // Shift closes the paper without saving and with nothing trashed, also with the right button.
    // With confirmation on, the question is still asked before closing.
    QTest::newRow("shift") << false << false << true << A{} << 0 << "closed unsaved"
                           << Qt::LeftButton;
    QTest::newRow("right button, Shift")
        << false << false << true << A{} << 0 << "closed unsaved" << Qt::RightButton;
    QTest::newRow("confirm Yes, shift")
        << false << true << true << A{yes} << 1 << "closed unsaved" << Qt::LeftButton;
}

// Each path through the close button, clicked with the mouse, and what it
// leaves in the data folder and in the desktop's trash.
void TestPaperRemoval::close_button_paths() {
    QFETCH(bool, locked);
    QFETCH(bool, confirm);
    QFETCH(bool, shift);
    QFETCH(QList<QMessageBox::StandardButton>, answers);
    QFETCH(int, questions);
    QFETCH(QString, file);
    QFETCH(Qt::MouseButton, mouse);
    host->settings_.ini_confirmremove = confirm;
    PaperRecord record;
    record.locked = locked;
    Tfrmpaper* paper = make_paper(record);
    // The paper is saved first, so every row has a file on disk holding "saved text".
    QVERIFY(paper->save1Click());
    // Read-only is lifted just long enough to change the text of a locked paper, then restored, so
    // the lock is what the click sees.
    paper->memo1->setReadOnly(false);
    paper->memo1->setPlainText("changed text");
    paper->memo1->setReadOnly(locked);
    // Only the questions asked during the click count: the earlier answered texts are cut off
    // below.
    const QStringList asked_before = MessageBoxes::answered_texts();
    for (auto answer : answers)
        MessageBoxes::set_next_answer(answer);

    QTest::mouseClick(paper->btn_close3, mouse, shift ? Qt::ShiftModifier : Qt::NoModifier);

    const QStringList asked = MessageBoxes::answered_texts().mid(asked_before.size());
    QCOMPARE(asked.size(), questions);
    if (locked)
        QCOMPARE(asked.value(0), QString("Are you sure you want to remove this?"));
    // A confirmation is expected only when a question remains after the lock question. With
    // locked, confirm and Cancel, the single question is the lock one.
    if (confirm && questions > int(locked))
        QVERIFY(asked.last().startsWith("Are you sure you want to send this to trash can?\n"));
    const QString path = host->data_folder() + "/" + paper->paper_id();
    const auto saved = read_paper_file(path);
    const QString trashed = trash_folder() + "/files/" + paper->paper_id();
    QVERIFY(host->errors.isEmpty());
    if (file == "kept") {
        QVERIFY(paper->isVisible());
        QVERIFY(saved && saved->record.visible);
        QCOMPARE(saved->body->toPlainText(), QString("saved text"));
    } else if (file == "in trash can") {
        QVERIFY(!paper->isVisible());
        QVERIFY(saved && !saved->record.visible);
        QCOMPARE(saved->body->toPlainText(), QString("changed text"));
    } else if (file == "closed unsaved") {
        QVERIFY(!paper->isVisible());
        QVERIFY(paper->deleting());
        QVERIFY(saved && saved->record.visible);
        QCOMPARE(saved->body->toPlainText(), QString("saved text"));
    } else {
        QCOMPARE(file, QString("deleted"));
        QVERIFY(!paper->isVisible());
        QVERIFY(paper->deleting());
        QVERIFY(!saved);
        QVERIFY(!QFile::exists(path));
        // Not gone for good: the desktop's trash has it, with where it came from.
        QVERIFY(QFile::exists(trashed));
        QFile info(trash_folder() + "/info/" + paper->paper_id() + ".trashinfo");
        QVERIFY(info.open(QIODevice::ReadOnly));
        // The .trashinfo file holds the original path percent-encoded, with '/' left as it is.
        QVERIFY(info.readAll().contains(QUrl::toPercentEncoding(path, "/")));
    }
    // Only the "deleted" outcome puts anything in the desktop's trash.
    if (file != "deleted")
        QVERIFY(!QFile::exists(trashed));
    // Closing a paper for good never ends the program.
    QCOMPARE(host->closed_by_system, 0);
}

void TestPaperRemoval::failed_deletion_tells_the_user() {
    // A data home that is a file leaves the desktop no trash to move to.
    QFile blocker(host->folder.filePath("xdg"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    host->settings_.ini_confirmremove = true;
    Tfrmpaper* paper = make_paper();
    QVERIFY(paper->save1Click());
    MessageBoxes::set_next_answer(QMessageBox::No);
    // The confirmation is turned on and answered No, which takes the path that moves the file to
    // the desktop's trash.
    paper->btn_closeMouseUp(false);
    const QString path = QDir(host->data_folder()).absoluteFilePath(paper->paper_id());
    // The message ends with the file's absolute path in native separators.
    QCOMPARE(host->errors, QStringList{"error occurred when deleting a file :\n" +
                                       QDir::toNativeSeparators(path)});
    // The paper is hidden even though the deletion failed.
    QVERIFY(!paper->isVisible());
    // The file still says visible: the paper is back at the next start.
    const auto saved = read_paper_file(path);
    QVERIFY(saved && saved->record.visible);
}

void TestPaperRemoval::deleting_an_unsaved_paper_is_no_error() {
    host->settings_.ini_confirmremove = true;
    Tfrmpaper* paper = make_paper();
    // No save precedes this, so the deletion finds no file, and that must raise no error.
    MessageBoxes::set_next_answer(QMessageBox::No);
    paper->btn_closeMouseUp(false);
    QVERIFY(!paper->isVisible());
    QVERIFY(host->errors.isEmpty());
    QVERIFY(!QFile::exists(host->data_folder() + "/" + paper->paper_id()));
}

void TestPaperRemoval::default_size_follows_a_trashed_paper_data() {
    QTest::addColumn<bool>("rolled");
    QTest::addColumn<bool>("by_menu");
    QTest::addColumn<QSize>("default_size");
    // A trashed unrolled paper passes its 300 by 200 size on as the default. When rolled, or when
    // removed through the menu, the default stays at 150 by 60.
    QTest::newRow("close button") << false << false << QSize(300, 200);
    QTest::newRow("close button, rolled") << true << false << QSize(150, 60);
    QTest::newRow("Remove this") << false << true << QSize(150, 60);
}

void TestPaperRemoval::default_size_follows_a_trashed_paper() {
    QFETCH(bool, rolled);
    QFETCH(bool, by_menu);
    QFETCH(QSize, default_size);
    // "Remove this" asks nothing, whatever the paper and the settings.
    host->settings_.ini_confirmremove = by_menu;
    PaperRecord record;
    // In the menu rows the paper is locked and confirmation is on, so any question the menu asked
    // would show up in the count below.
    record.locked = by_menu;
    Tfrmpaper* paper = make_paper(record);
    // A double click on the image rolls the paper up.
    if (rolled)
        paper->Image1DblClick();
    const int asked = MessageBoxes::answered_texts().size();
    if (by_menu)
        menu_item(paper, "Remove this")->trigger();
    else
        paper->btn_closeMouseUp(false);
    QCOMPARE(MessageBoxes::answered_texts().size(), asked);
    QVERIFY(!paper->isVisible());
    const auto saved = read_paper_file(host->data_folder() + "/" + paper->paper_id());
    // Trashing leaves the file in the data folder, marked invisible.
    QVERIFY(saved && !saved->record.visible);
    QCOMPARE(QSize(host->settings_.default_paperwidth, host->settings_.default_paperheight),
             default_size);
}

void TestPaperRemoval::expiry_dialog_data() {
    QTest::addColumn<QString>("opened_by");
    QTest::addColumn<QString>("button");
    QTest::addColumn<double>("chosen");
    QTest::addColumn<int>("action");
    QTest::addColumn<double>("expire_date");
    QTest::addColumn<int>("expire_action");
    // The paper starts with an expiry at day 46010.5, fading.
    QTest::newRow("Set, later") << "button"
                                << "BitBtn1" << 46020.75 << 1 << 46020.75 << 1;
    QTest::newRow("Set from the menu") << "menu"
                                       << "BitBtn1" << 46020.75 << 1 << 46020.75 << 1;
    QTest::newRow("Set, in the past but after creation")
        << "button"
        << "BitBtn1" << 46000.5 << 0 << 46000.5 << 0;
    // A chosen moment before the creation day, 46000.25, clears the expiry to 0. A moment after
    // creation is accepted even if it is already past.
    QTest::newRow("Set, before creation clears") << "button"
                                                 << "BitBtn1" << 45999.0 << 1 << 0.0 << 1;
    QTest::newRow("cancel") << "button"
                            << "BitBtn2" << 46020.75 << 1 << 46010.5 << 0;
    QTest::newRow("reset") << "menu"
                           << "BitBtn3" << 46020.75 << 1 << 0.0 << 1;
}

// Whatever the dialog's outcome, the paper is opaque again and can fire anew.
void TestPaperRemoval::expiry_dialog() {
    QFETCH(QString, opened_by);
    QFETCH(QString, button);
    QFETCH(double, chosen);
    QFETCH(int, action);
    QFETCH(double, expire_date);
    QFETCH(int, expire_action);
    PaperRecord record;
    record.expire_date = 46010.5;
    Tfrmpaper* paper = make_paper(record);
    // The expiry fires first, so the test can show that every outcome of the dialog re-arms it and
    // restores the opacity.
    paper->expire();
    QVERIFY(paper->expiry_fired());
    QVERIFY(paper->shown_opacity() < 1.0);

    bool answered = false;
    // fill_expiry_page takes the calendar date, the picker moment and the action, all built from
    // the chosen day count.
    answer_expiry_dialog(paper, [&](Tfrmexp& dialog) {
        const QDateTime moment = from_day_count(chosen);
        dialog.fill_expiry_page({moment.date(), moment, action});
        answered = true;
        click(dialog, button.toLatin1().constData());
    });
    // The button opens the dialog on a mouse press, not on a full click.
    if (opened_by == "menu")
        menu_item(paper, "Set expire date ...")->trigger();
    else
        QTest::mousePress(paper->btn_exp, Qt::LeftButton);
    QVERIFY(answered);
    QCOMPARE(paper->expire_date(), expire_date);
    QCOMPARE(paper->expire_action(), expire_action);
    // The expiry button shows as checked exactly when an expiry date is set.
    QCOMPARE(paper->btn_exp->isChecked(), expire_date != 0);
    QCOMPARE(paper->shown_opacity(), 1.0);
    QCOMPARE(paper->shown_colors(), paper->colors());
    QVERIFY(!paper->expiry_fired());
    QCOMPARE(paper->record().expire_date, expire_date);
}

// The dialog starts from the paper's expiry, or from now when it has none,
// and stays above the papers, those that stay on top included.
void TestPaperRemoval::expiry_dialog_shows_the_papers_expiry() {
    struct Case {
        double expire_date;
        int action;
        bool on_top;
    };
    for (const Case c : {Case{46010.5, 1, true}, Case{0, 0, false}}) {
        PaperRecord record;
        record.expire_date = c.expire_date;
        record.expire_action = c.action;
        record.stay_on_top = c.on_top;
        Tfrmpaper* paper = make_paper(record);
        std::optional<ExpiryPageValues> shown;
        bool dialog_on_top = false;
        answer_expiry_dialog(paper, [&](Tfrmexp& dialog) {
            shown = dialog.expiry_page();
            dialog_on_top = dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            click(dialog, "BitBtn2");
        });
        // The one-second margin on each side keeps the "now" the picker starts from inside the
        // window despite clock granularity.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        paper->btn_expMouseDown();
        const QDateTime after = QDateTime::currentDateTime().addSecs(1);
        QVERIFY(shown);
        if (c.expire_date != 0) {
            QCOMPARE(shown->picker, from_day_count(c.expire_date));
        } else {
            QVERIFY(shown->picker >= before && shown->picker <= after);
        }
        // The calendar and the picker must show the same day.
        QCOMPARE(shown->calendar_date, shown->picker.date());
        QCOMPARE(shown->action, c.action);
        QVERIFY(dialog_on_top);
    }
}

void TestPaperRemoval::expiry_actions_data() {
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("topmost");
    QTest::addColumn<bool>("rolled");
    QTest::addColumn<int>("opacity");
    QTest::addColumn<bool>("topmost_after");
    QTest::addColumn<bool>("rolled_after");
    // Fading leaves the paper at opacity 100 of 255 and changes neither stay-on-top nor rolling.
    // Bringing to front makes it opaque and on top. It unrolls the paper only if the paper was not
    // already on top.
    QTest::newRow("fade out") << 0 << false << false << 100 << false << false;
    QTest::newRow("fade out, rolled and on top") << 0 << true << true << 100 << true << true;
    QTest::newRow("bring to front") << 1 << false << false << 255 << true << false;
    QTest::newRow("bring to front, rolled") << 1 << false << true << 255 << true << false;
    QTest::newRow("bring to front, on top and rolled") << 1 << true << true << 255 << true << true;
}

void TestPaperRemoval::expiry_actions() {
    QFETCH(int, action);
    QFETCH(bool, topmost);
    QFETCH(bool, rolled);
    QFETCH(int, opacity);
    QFETCH(bool, topmost_after);
    QFETCH(bool, rolled_after);
    PaperRecord record;
    record.expire_date = 46000.5;
    record.expire_action = action;
    record.stay_on_top = topmost;
    Tfrmpaper* paper = make_paper(record);
    if (rolled)
        paper->Image1DblClick();
    // Past its expiry of 46000.5 and not yet fired, the paper is due at day 46001.
    QVERIFY(due_at(*paper, 46001.0));

    paper->expire();

    QVERIFY(paper->expiry_fired());
    // Once fired, it is no longer due at the same moment, so the expiry acts only once.
    QVERIFY(!due_at(*paper, 46001.0));
    // The opacity is compared on a 0 to 255 scale after rounding, so 100 stands for about 0.39.
    QCOMPARE(qRound(paper->shown_opacity() * 255), opacity);
    QCOMPARE(paper->windowFlags().testFlag(Qt::WindowStaysOnTopHint), topmost_after);
    QCOMPARE(paper->btn_up->isChecked(), topmost_after);
    QCOMPARE(paper->rolled(), rolled_after);
    // A rolled paper is as tall as the bar height setting; an unrolled one keeps the 200 it was
    // made with.
    QCOMPARE(paper->height(), rolled_after ? host->settings_.paper_bar_height : 200);
    QVERIFY(paper->isVisible());
}

// The offscreen desktop, like a desktop without a compositing manager,
// cannot blend windows: a faded paper shows its colours blended toward the
// desktop's, keeps its own in its record, and shows them again once re-armed.
void TestPaperRemoval::fading_without_a_compositor_blends_the_colours() {
    PaperRecord record;
    record.expire_date = 46000.5;
    Tfrmpaper* paper = make_paper(record);
    const PaperColors own = paper->colors();
    const auto body_colour = [paper] {
        // The pixel at x 2, half the paper's height down, is read from a grab of the paper as the
        // colour its body is drawn in.
        return paper->grab().toImage().pixelColor(2, paper->height() / 2);
    };
    QCOMPARE(body_colour(), to_qcolor(own.paper_color));

    paper->expire();
    const QColor desktop = QGuiApplication::palette().color(QPalette::Window);
    // The expected colours are the paper's own blended toward the palette's window colour by
    // faded_opacity, computed the same way the paper does.
    const PaperColors faded = blended_colors(own, from_qcolor(desktop), faded_opacity);
    QVERIFY(faded.paper_color != own.paper_color);
    QCOMPARE(body_colour(), to_qcolor(faded.paper_color));
    QCOMPARE(paper->memo1->palette().color(QPalette::Text), to_qcolor(faded.font_color));
    // Only what is shown is blended. The paper's colours and its record keep the originals, so
    // nothing faded is saved.
    QCOMPARE(paper->colors(), own);
    QCOMPARE(paper->record().colors, own);

    // Cancelling the dialog is enough to re-arm the paper, as the cancel row of the expiry dialog
    // test shows.
    answer_expiry_dialog(paper, [](Tfrmexp& dialog) { click(dialog, "BitBtn2"); });
    paper->btn_expMouseDown();
    QCOMPARE(body_colour(), to_qcolor(own.paper_color));
}

void TestPaperRemoval::trashed_paper_never_expires() {
    PaperRecord record;
    record.expire_date = 46000.5;
    Tfrmpaper* paper = make_paper(record);
    // After c1Click the paper is not due even a day past its expiry.
    paper->c1Click();
    QVERIFY(!due_at(*paper, 46001.0));
}

void TestPaperRemoval::paper_whose_trashing_fails_stays_shown() {
    FullDisk disk(host->folder.path());
    // The test is skipped where no disk can be filled, with the reason reported.
    if (!disk.available())
        QSKIP(disk.why_not());
    Tfrmpaper* paper = make_paper();
    QVERIFY(paper->save1Click());
    paper->memo1->setPlainText("typed since the save");
    // The disk fills after the save, so it is the write for the trash can that fails.
    disk.fill();

    QTest::mouseClick(paper->btn_close3, Qt::LeftButton);

    QVERIFY(paper->isVisible());
    QCOMPARE(paper->memo1->toPlainText(), QString("typed since the save"));
    // Exactly one error, and its text is printed if the check fails.
    QCOMPARE(host->errors.size(), 1);
    QVERIFY2(host->errors.first().contains("not moved to the trash can"),
             qPrintable(host->errors.first()));
    const auto saved = read_paper_file(host->data_folder() + "/" + paper->paper_id());
    QVERIFY(saved && saved->record.visible);
    // Nothing of the failed write takes room or gets in the way of the next try.
    QCOMPARE(QDir(host->folder.path()).entryList({"*_temp"}), QStringList());
    disk.free();
    // With room again, the same click succeeds and the file is marked invisible.
    QTest::mouseClick(paper->btn_close3, Qt::LeftButton);
    QVERIFY(!paper->isVisible());
    QVERIFY(!read_paper_file(host->data_folder() + "/" + paper->paper_id())->record.visible);
}

QTEST_MAIN(TestPaperRemoval)
#include "test_paper_removal.moc"
