/*
 * Tests the trash dialog Tfrmtrash through its widgets. It is built on a data folder and a restore
 * callback that takes one paper path and returns an error text, or an empty string when the paper
 * was restored. Each test writes trashed papers, drives the list, buttons and keys with QTest, and
 * then checks the files on disk, the dialog's paths() and the texts MessageBoxes reports. Any
 * prompt the test expects gets its answer from MessageBoxes::set_next_answer beforehand. The dump
 * tests replace ask_dump_path to pick or refuse a target, and the full-disk test skips itself when
 * FullDisk cannot mount.
 */
#include "dialog_frame.h"
#include "message_box.h"
#include "tfrmtrash.h"
#include "trash_dump.h"
#include "trash_files.h"

#include "full_disk.h"

#include <QDirIterator>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

class TestTfrmtrash : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void title_bar_has_a_close_box_only();
    void restore_selected_papers();
    void delete_key_data();
    void delete_key();
    void dump_data();
    void dump();
    void dump_on_a_full_disk_keeps_the_old_dump();
};

namespace {

// Four trashed papers, listed in the order of their numbers.
QStringList trash_four(const QString& folder) {
    QStringList paths;
    const QDateTime now = QDateTime::currentDateTime();
    // Creation minutes run 08:00 to 08:03 and modification times run from 100 to 97 seconds ago,
    // so paper 0 is the oldest by both; the dialog is expected to list them in the returned order.
    for (int n = 0; n < 4; ++n)
        paths.append(write_paper(folder, QDateTime(QDate(2025, 5, 1), QTime(8, n)), false,
                                 QStringLiteral("paper %1").arg(n), now.addSecs(-100 + n)));
    return paths;
}

// What restoring does to a paper file: it reads visible again.
bool make_visible(const QString& path) {
    auto content = read_paper_file(path);
    if (!content)
        return false;
    // Only the visible flag changes; the body is written back unchanged, with an empty third
    // argument as write_paper uses.
    content->record.visible = true;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(paper_file_bytes(content->record, *content->body, {})) > 0;
}

void select_rows(QListWidget* list, const QList<int>& rows) {
    // ClearAndSelect makes the first row current and the only selected one; the later rows are
    // added to the selection without moving the current item. An empty list is not allowed,
    // because rows.first() needs an element.
    list->setCurrentRow(rows.first(), QItemSelectionModel::ClearAndSelect);
    for (int row : rows.mid(1))
        list->item(row)->setSelected(true);
}

} // namespace

// No window manager buttons to minimise or maximise it: its own title bar
// with a close box, above the papers while it is open.
void TestTfrmtrash::title_bar_has_a_close_box_only() {
    QTemporaryDir dir;
    Tfrmtrash trash(dir.path(), [](const QString&) { return QString(); });
    QVERIFY(trash.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(trash.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    auto* caption = trash.findChild<DialogCaption*>();
    QVERIFY(caption);
    QCOMPARE(caption->title()->text(), QStringLiteral("Trash can"));
    QVERIFY(caption->close_box());
    QCOMPARE(trash.SpeedButton4->geometry(), QRect(96, 320, 105, 25));
    // The close box closes it as its "Close" button does.
    QTimer::singleShot(0, caption->close_box(), &QToolButton::click);
    QCOMPARE(trash.exec(), int(QDialog::Accepted));
}

void TestTfrmtrash::restore_selected_papers() {
    QTemporaryDir dir;
    const QStringList paths = trash_four(dir.path());
    QStringList asked;
    bool readable = true;
    // Every path the dialog hands over is recorded, so the order of the calls can be checked; with
    // readable false the callback refuses without touching the file.
    Tfrmtrash trash(dir.path(), [&](const QString& path) {
        asked.append(path);
        return readable && make_visible(path) ? QString() : QStringLiteral("invalid data file");
    });
    trash.show();
    QVERIFY(QTest::qWaitForWindowExposed(&trash));
    QCOMPARE(trash.paths(), paths);

    select_rows(trash.ListBox1, {0, 2, 3});
    QTest::mouseClick(trash.SpeedButton3, Qt::LeftButton);
    // The selected rows are asked from the bottom up, 3, 2 then 0, which keeps the lower rows'
    // indexes valid while the upper ones are removed.
    QCOMPARE(asked, (QStringList{paths[3], paths[2], paths[0]}));
    QCOMPARE(trash.paths(), QStringList{paths[1]});

    // A file the reader refuses is reported and stays in the list.
    readable = false;
    // The refusal opens a message box, so its answer must be queued before the double click.
    MessageBoxes::set_next_answer(QMessageBox::Ok);
    QWidget* rows = trash.ListBox1->viewport();
    const QPoint first_row = trash.ListBox1->visualItemRect(trash.ListBox1->item(0)).center();
    // A double click starts with a click.
    QTest::mouseClick(rows, Qt::LeftButton, {}, first_row);
    // After the restore, row 0 holds paths[1], the only paper left.
    QTest::mouseDClick(rows, Qt::LeftButton, {}, first_row);
    QCOMPARE(asked.last(), paths[1]);
    QCOMPARE(MessageBoxes::answered_texts(), QStringList{QStringLiteral("invalid data file")});
    QCOMPARE(trash.paths(), QStringList{paths[1]});
}

void TestTfrmtrash::delete_key_data() {
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("current");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("OK") << QMessageBox::Ok << true << true;
    QTest::newRow("Cancel") << QMessageBox::Cancel << true << false;
    // OK is given but no item is current, so nothing may be deleted even though row 1 stays
    // selected.
    QTest::newRow("OK without a current item") << QMessageBox::Ok << false << false;
}

void TestTfrmtrash::delete_key() {
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, current);
    QFETCH(bool, deleted);
    QTemporaryDir home;
    // Pointing XDG_DATA_HOME at the temporary home makes the freedesktop trash land in home/Trash,
    // where the files and info checks look.
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    const QString data = home.filePath(QStringLiteral("Quillomatic/data"));
    QVERIFY(QDir().mkpath(data));
    const QStringList paths = trash_four(data);
    Tfrmtrash trash(data, [](const QString&) { return QString(); });
    select_rows(trash.ListBox1, {1});
    if (!current)
        trash.ListBox1->setCurrentItem(nullptr, QItemSelectionModel::NoUpdate);

    MessageBoxes::set_next_answer(answer);
    QTest::keyRelease(trash.ListBox1, Qt::Key_Delete);

    QCOMPARE(MessageBoxes::answered_texts().last(),
             QStringLiteral("are you sure you want to delete the item(s)?"));
    const QString name = QFileInfo(paths[1]).fileName();
    QCOMPARE(QFileInfo::exists(paths[1]), !deleted);
    // A deleted paper moves into Trash/files under its own name and gets a matching .trashinfo
    // entry in Trash/info.
    QCOMPARE(QFileInfo::exists(home.filePath("Trash/files/" + name)), deleted);
    QCOMPARE(QFileInfo::exists(home.filePath("Trash/info/" + name + ".trashinfo")), deleted);
    QStringList listed = paths;
    if (deleted)
        listed.removeAt(1);
    QCOMPARE(trash.paths(), listed);
}

void TestTfrmtrash::dump_data() {
    QTest::addColumn<int>("papers");
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("four papers") << 4 << true;
    // With no papers the dump is still written, as an empty file.
    QTest::newRow("empty data folder: empty file") << 0 << true;
    QTest::newRow("cancelled: nothing written") << 4 << false;
}

void TestTfrmtrash::dump() {
    QFETCH(int, papers);
    QFETCH(bool, confirmed);
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(data));
    if (papers > 0)
        trash_four(data);
    Tfrmtrash trash(data, [](const QString&) { return QString(); });
    const QString out = dir.filePath(QStringLiteral("dump.txt"));
    // An empty path stands for a cancelled file dialog, so no file may be created.
    trash.ask_dump_path = [&] { return confirmed ? out : QString(); };

    QTest::mouseClick(trash.SpeedButton4, Qt::LeftButton);

    QFile file(out);
    // The read-only open succeeds only when the dump was written, which ties the file's existence
    // to the confirmation.
    QCOMPARE(file.open(QIODevice::ReadOnly), confirmed);
    if (confirmed)
        QCOMPARE(file.readAll(), trash_dump_text(data).toUtf8());
    // Each listed paper gives one creation-date line, so the count equals the number of papers: 4
    // or 0.
    QCOMPARE(trash_dump_text(data).count(QStringLiteral("CREARE DATE   : ")), papers);
}

void TestTfrmtrash::dump_on_a_full_disk_keeps_the_old_dump() {
    // FullDisk mounts a small tmpfs over a new temporary folder; without root it is unavailable
    // and the test skips.
    FullDisk disk;
    if (!disk.available())
        QSKIP(disk.why_not());
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(data));
    trash_four(data);
    const QString out = disk.filePath(QStringLiteral("dump.txt"));
    QFile old(out);
    // The old dump is written before fill() takes the remaining space, so it exists on the full
    // disk.
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("the dump of last week") > 0);
    old.close();
    disk.fill();
    Tfrmtrash trash(data, [](const QString&) { return QString(); });
    trash.ask_dump_path = [&] { return out; };
    // Writing the new dump fails, and the error box that follows is answered with OK.
    MessageBoxes::set_next_answer(QMessageBox::Ok);

    QTest::mouseClick(trash.SpeedButton4, Qt::LeftButton);

    QVERIFY(old.open(QIODevice::ReadOnly));
    // The failed write must leave the earlier file's bytes in place, not truncate them.
    QCOMPARE(old.readAll(), QByteArray("the dump of last week"));
    const QStringList told = MessageBoxes::answered_texts();
    QVERIFY(!told.isEmpty());
    // The message must name both the failure and the file; QVERIFY2 prints the text when it does
    // not.
    QVERIFY2(told.last().contains("Cannot write") && told.last().contains("dump.txt"),
             qPrintable(told.last()));
}

QTEST_MAIN(TestTfrmtrash)
#include "test_tfrmtrash.moc"
