/*
 * A top-level window that lists papers from a PaperListSource through a PaperListModel and sends
 * keys between a search field and the list. The window filters key presses on both controls. The
 * arrows move from the field into the list, printable keys typed in the list go to the field,
 * Enter brings the current paper and Delete removes it. reload reads the rows again when the trash
 * toggle changes, when the window is activated or after a removal, and keeps the same paper
 * current where it can.
 */
#include "paper_list_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

bool is_enter(const QKeyEvent* key) {
    // Both the main Return key and the keypad Enter key count.
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// A key that types into the search field rather than moving in the list.
bool types_text(const QKeyEvent* key) {
    // Shortcuts with Control, Alt or Meta stay with the list; Shift alone still types.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    // The text of Backspace is a control character that isPrint rejects, so it is accepted here
    // first and can edit the search.
    if (key->key() == Qt::Key_Backspace)
        return true;
    const QString text = key->text();
    // Keys without text, such as the arrows, or with control text, such as Tab, do not type.
    return !text.isEmpty() && text.front().isPrint();
}

// The same paper: the same window, or the same file in the trash can.
bool same_paper(const PaperRow& a, const PaperRow& b) {
    // A row read again is a new copy, so papers are matched by kind, window and path, not by
    // position.
    return a.kind == b.kind && a.paper == b.paper && a.path == b.path;
}

} // namespace

PaperListWindow::PaperListWindow(PaperListSource& source, QWidget* parent)
    : QWidget(parent, Qt::Window), source_(source) {
    setObjectName(QStringLiteral("PaperListWindow"));
    setWindowTitle(QStringLiteral("All papers"));
    setAttribute(Qt::WA_DeleteOnClose);
    create_controls();
    resize(680, 440);
    // reload reads list, model and trash_toggle, so it can only run after create_controls.
    reload();
    search->setFocus();
}

void PaperListWindow::create_controls() {
    search = new QLineEdit;
    search->setAccessibleName(QStringLiteral("Search papers"));
    search->setPlaceholderText(QStringLiteral("Search texts, titles and picture names"));
    search->setClearButtonEnabled(true);
    search->installEventFilter(this);
    // Every edit filters again, and searched makes the first match current.
    connect(search, &QLineEdit::textChanged, this, &PaperListWindow::searched);

    trash_toggle = new QCheckBox(QStringLiteral("Show papers in the trash can"));
    // Toggling rereads the rows from the source, with or without the trash can.
    connect(trash_toggle, &QCheckBox::toggled, this, &PaperListWindow::reload);

    model = new PaperListModel(this);
    list = new QTreeView;
    list->setAccessibleName(QStringLiteral("Papers"));
    list->setModel(model);
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->header()->setStretchLastSection(false);
    list->header()->setSectionResizeMode(PaperListModel::text_column, QHeaderView::Stretch);
    list->setColumnWidth(PaperListModel::paper_column, 230);
    list->setColumnWidth(PaperListModel::created_column, 170);
    list->installEventFilter(this);
    connect(list, &QTreeView::doubleClicked, this,
            [this](const QModelIndex& index) { bring(index.row()); });

    count = new QLabel;
    count->setAccessibleName(QStringLiteral("Papers found"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(search);
    layout->addWidget(trash_toggle);
    layout->addWidget(list);
    layout->addWidget(count);
    // Tab goes from the search field to the list, then to the trash toggle.
    setTabOrder(search, list);
    setTabOrder(list, trash_toggle);
}

void PaperListWindow::reload() {
    const QModelIndex current = list->currentIndex();
    // The current paper is copied before set_rows, because model->row returns a reference into
    // rows_, which the reset replaces.
    const std::optional<PaperRow> kept =
        current.isValid() ? std::optional(model->row(current.row())) : std::nullopt;
    model->set_rows(source_.paper_rows(trash_toggle->isChecked()));
    int row = 0;
    // When nothing was current, or the kept paper is no longer listed, the loop finds nothing and
    // row 0 is made current.
    for (int shown = 0; kept && shown < model->rowCount(); ++shown) {
        if (same_paper(model->row(shown), *kept)) {
            row = shown;
            break;
        }
    }
    make_current(row);
}

void PaperListWindow::focus_search() {
    search->setFocus();
    search->selectAll();
}

void PaperListWindow::searched() {
    model->set_search(search->text());
    // Enter takes the best match at once: the first row.
    make_current(0);
}

void PaperListWindow::make_current(int row) {
    // With no rows, nothing is made current but the count is still updated, for example "3 of 10
    // papers".
    if (row < model->rowCount())
        list->setCurrentIndex(model->index(row, 0));
    count->setText(QStringLiteral("%1 of %2 papers").arg(model->rowCount()).arg(model->total()));
}

void PaperListWindow::bring(int row) {
    // An invalid current index gives row -1, for example after Enter in an empty list; it is
    // rejected here.
    if (row < 0 || row >= model->rowCount())
        return;
    const PaperRow chosen = model->row(row);
    // The paper comes to the front with the keyboard; the list is done.
    close();
    source_.bring_paper(chosen);
}

void PaperListWindow::remove_current() {
    const QModelIndex current = list->currentIndex();
    if (!current.isValid())
        return;
    const int row = current.row();
    // The source may ask the user questions, using this window as the parent.
    source_.remove_paper(model->row(row), this);
    reload();
    // The next paper takes the removed one's place.
    make_current(qMin(row, model->rowCount() - 1));
}

bool PaperListWindow::event(QEvent* event) {
    // Papers may have changed while the user was elsewhere.
    if (event->type() == QEvent::WindowActivate)
        reload();
    return QWidget::event(event);
}

void PaperListWindow::keyPressEvent(QKeyEvent* event) {
    // Escape comes here from every control: none of them takes it.
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}

bool PaperListWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Each control's key presses go to its own handler; a true result keeps the event from
        // reaching the control.
        if (watched == search)
            return search_key(key);
        if (watched == list)
            return list_key(key);
    }
    return QWidget::eventFilter(watched, event);
}

bool PaperListWindow::search_key(QKeyEvent* key) {
    if (is_enter(key)) {
        // Enter in the search field brings the list's current row, which is the best match right
        // after typing.
        bring(list->currentIndex().row());
        return true;
    }
    switch (key->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
    case Qt::Key_PageDown:
    case Qt::Key_PageUp:
        // The key is forwarded, so the first press both moves focus and moves within the list.
        list->setFocus();
        QApplication::sendEvent(list, key);
        return true;
    default:
        return false;
    }
}

bool PaperListWindow::list_key(QKeyEvent* key) {
    if (is_enter(key)) {
        bring(list->currentIndex().row());
        return true;
    }
    if (key->key() == Qt::Key_Delete) {
        remove_current();
        return true;
    }
    // Up on the first row, or with no current row (-1), returns to the search field.
    if (key->key() == Qt::Key_Up && list->currentIndex().row() <= 0) {
        search->setFocus();
        return true;
    }
    if (types_text(key)) {
        search->setFocus();
        // The key is sent on, so the typed character lands in the field instead of being lost.
        QApplication::sendEvent(search, key);
        return true;
    }
    return false;
}
