/*
 * Builds the trash can dialog with fixed-position controls, and wires its buttons, context actions
 * and the Delete key to a few handlers. read1Click rescans the data folder and fills the list,
 * storing each file's path in the item's user data. Restore and delete read those paths back from
 * the last row up, skip files already gone, and then rescan so the list matches the folder.
 * Restoring goes through the Restore callback given to the constructor, and dumping goes through
 * ask_dump_path, which a caller can replace. Every way of closing ends the dialog with accept.
 */
#include "tfrmtrash.h"

#include "dialog_frame.h"
#include "file_trash.h"
#include "message_box.h"
#include "trash_dump.h"
#include "trash_scan.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int row_height = 16;

} // namespace

bool ask_delete_trashed(QWidget* parent) {
    return MessageBoxes::show(parent, QMessageBox::NoIcon, QStringLiteral("confirm"),
                              QStringLiteral("are you sure you want to delete the item(s)?"),
                              QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

Tfrmtrash::Tfrmtrash(const QString& data_folder, Restore restore, QWidget* parent)
    : QDialog(parent), data_folder_(data_folder), restore_(std::move(restore)) {
    setObjectName(QStringLiteral("Tfrmtrash"));
    setWindowTitle(QStringLiteral("Trash can"));
    // Its own title bar with a close box and no other button, above the
    // papers while it is open; the controls sit where they are designed.
    client_ = new QWidget;
    // The dialog is this fixed client size plus the frame that frame_dialog adds; the controls are
    // then placed at absolute coordinates inside the client.
    client_->setFixedSize(565, 352);
    frame_dialog(this, true)->addWidget(client_);
    setFixedSize(framed_size(client_->size()));
    // Save mode with a default suffix, so a name typed without an extension gets .txt.
    ask_dump_path = [this] {
        QFileDialog dialog(this);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("txt"));
        dialog.setNameFilter(QStringLiteral("Text files (*.txt)"));
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    create_controls();
    create_context_menu();
    // The folder is made here and again before each scan and dump, so one removed while the dialog
    // is open is made again.
    QDir().mkpath(data_folder_);
    read1Click();
}

void Tfrmtrash::create_controls() {
    Shape1 = new QFrame(client_);
    Shape1->setGeometry(8, 8, 457, 305);
    Shape1->setStyleSheet(QStringLiteral(
        "QFrame { background: palette(base); border: 1px solid rgb(153,153,153); }"));
    ListBox1 = new QListWidget(client_);
    // Four pixels inside the frame on every side.
    ListBox1->setGeometry(Shape1->geometry().adjusted(4, 4, -4, -4));
    ListBox1->setFrameShape(QFrame::NoFrame);
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListBox1->setUniformItemSizes(true);
    // Lets a release of the Delete key on the list run the delete handler, as eventFilter does.
    ListBox1->installEventFilter(this);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { ListBox1DblClick(); });

    SpeedButton1 = add_button(QStringLiteral("Reload"), {472, 8, 81, 33}, true);
    SpeedButton3 = add_button(QStringLiteral("Restore"), {472, 48, 81, 33}, true);
    SpeedButton2 = add_button(QStringLiteral("Delete"), {8, 320, 81, 25}, true);
    SpeedButton4 = add_button(QStringLiteral("Dump to TextFile"), {96, 320, 105, 25}, false);
    BitBtn1 = add_button(QStringLiteral("Close"), {472, 320, 81, 25}, true);
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { read1Click(); });
    // Restore and a double click share one handler.
    connect(SpeedButton3, &QPushButton::clicked, this, [this] { ListBox1DblClick(); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(SpeedButton4, &QPushButton::clicked, this, [this] { SpeedButton4Click(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
}

QPushButton* Tfrmtrash::add_button(const QString& caption, const QRect& place, bool bold) {
    auto* button = new QPushButton(caption, client_);
    button->setGeometry(place);
    button->setFlat(true);
    button->setAutoDefault(false);
    if (bold) {
        QFont font(QStringLiteral("Verdana"));
        font.setBold(true);
        button->setFont(font);
    }
    return button;
}

void Tfrmtrash::create_context_menu() {
    auto* reload = new QAction(QStringLiteral("reload"), this);
    reload->setShortcut(Qt::Key_F5);
    connect(reload, &QAction::triggered, this, [this] { read1Click(); });
    auto* select_all = new QAction(QStringLiteral("select all"), this);
    select_all->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    connect(select_all, &QAction::triggered, this, [this] { selectall1Click(); });
    addActions({reload, select_all});
    setContextMenuPolicy(Qt::ActionsContextMenu);
    // A list with no menu of its own leaves a right click on it to the dialog's actions menu.
    ListBox1->setContextMenuPolicy(Qt::NoContextMenu);
}

void Tfrmtrash::read1Click() {
    ListBox1->clear();
    QDir().mkpath(data_folder_);
    for (const TrashEntry& entry : scan_trash(data_folder_)) {
        auto* item = new QListWidgetItem(entry.line, ListBox1);
        item->setData(Qt::UserRole, entry.path);
        // Every row gets the same height, matching the uniform item sizes set on the list.
        item->setSizeHint(QSize(0, row_height));
    }
}

QStringList Tfrmtrash::paths() const {
    QStringList paths;
    for (int row = 0; row < ListBox1->count(); ++row)
        paths.append(ListBox1->item(row)->data(Qt::UserRole).toString());
    return paths;
}

QStringList Tfrmtrash::selected_existing_paths_last_first() const {
    QStringList paths;
    // Walks from the last row to the first: with rows 1 and 3 selected, row 3's path comes first,
    // then row 1's.
    for (int row = ListBox1->count() - 1; row >= 0; --row) {
        const QListWidgetItem* item = ListBox1->item(row);
        const QString path = item->data(Qt::UserRole).toString();
        // A file may have gone since the list was read.
        if (item->isSelected() && QFileInfo::exists(path))
            paths.append(path);
    }
    return paths;
}

void Tfrmtrash::ListBox1DblClick() {
    const QListWidgetItem* current = ListBox1->currentItem();
    // Nothing happens unless the current item is itself selected, even when other rows are.
    if (!current || !current->isSelected())
        return;
    for (const QString& path : selected_existing_paths_last_first()) {
        // A failed restore is reported, and the loop goes on with the remaining paths.
        if (const QString error = restore_(path); !error.isEmpty())
            MessageBoxes::show(this, QMessageBox::Critical, QStringLiteral("error"), error);
    }
    read1Click();
}

void Tfrmtrash::SpeedButton2Click() {
    // The question comes first, so it is asked even when the list has no current item; OK then
    // does nothing.
    if (!ask_delete_trashed(this) || !ListBox1->currentItem())
        return;
    for (const QString& path : selected_existing_paths_last_first())
        move_file_to_trash(path);
    read1Click();
}

void Tfrmtrash::SpeedButton4Click() {
    QDir().mkpath(data_folder_);
    // The dump is built before the path is asked for, from the files as they stand at the click.
    const QString dump = trash_dump_text(data_folder_);
    const QString path = ask_dump_path();
    if (path.isEmpty())
        return;
    if (const QString error = write_trash_dump(path, dump); !error.isEmpty())
        MessageBoxes::show(this, QMessageBox::Critical, QStringLiteral("error"), error);
}

void Tfrmtrash::selectall1Click() {
    ListBox1->selectAll();
}

void Tfrmtrash::BitBtn1Click() {
    accept();
}

void Tfrmtrash::reject() {
    accept();
}

bool Tfrmtrash::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ListBox1 && event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only a release that is not auto-repeated triggers the delete, so holding the key asks
        // once.
        if (key->key() == Qt::Key_Delete && !key->isAutoRepeat())
            SpeedButton2Click();
    }
    // The event is not consumed here, so the list still receives the key.
    return QDialog::eventFilter(watched, event);
}
