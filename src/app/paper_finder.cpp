/*
 * Supplies the paper list window and the "Papers" menu with rows built from the main controller's
 * visible text and picture papers, plus, when asked, papers in the trash read from the files of
 * the data folder. Summaries of open papers come from PaperIndex, which rebuilds them only after a
 * change. Files in the trash are remembered in data_files_ by modification time and size. Rows are
 * sorted newest first, and bringing or removing a row is handled according to its kind.
 */
#include "paper_finder.h"

#include "color_ref.h"
#include "desktop_commands.h"
#include "desktop_rules.h"
#include "file_trash.h"
#include "foreground.h"
#include "message_box.h"
#include "paper_file.h"
#include "paper_search.h"
#include "tfrmmain.h"
#include "tfrmpaper.h"
#include "tfrmpict.h"
#include "tfrmtrash.h"
#include "trash_scan.h"

#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace {

// Takes the paper's color, creation time and rolled state from the paper itself, and its text
// parts from the cached summary.
PaperRow text_row(Tfrmpaper* paper, const PaperSummary& summary) {
    PaperRow row;
    row.paper = paper;
    row.caption = summary.caption;
    row.snippet = summary.snippet;
    row.folded = summary.folded;
    row.color = to_qcolor(paper->colors().paper_color);
    row.created = paper->created();
    row.rolled = paper->rolled();
    return row;
}

// Picture rows carry the thumbnail but no color or rolled state.
PaperRow picture_row(Tfrmpict* picture, const PaperSummary& summary) {
    PaperRow row;
    row.kind = PaperRow::Kind::picture;
    row.paper = picture;
    row.caption = summary.caption;
    row.snippet = summary.snippet;
    row.folded = summary.folded;
    row.thumbnail = summary.thumbnail;
    row.created = picture->created();
    return row;
}

// The row of a paper file in the trash can; none for any other file.
std::optional<PaperRow> trashed_row(const QString& path) {
    // Only the headline is read first. The whole file is read only when its header marks a paper
    // in the trash, so other files cost one small read.
    const auto headline = read_headline(path);
    if (!headline || !trashed_paper(headline->header))
        return std::nullopt;
    const auto content = read_paper_file(path);
    if (!content)
        return std::nullopt;
    const PaperRecord& record = content->record;
    const QString text = content->body->toPlainText();
    PaperRow row;
    row.kind = PaperRow::Kind::trashed;
    row.path = path;
    row.caption = paper_menu_caption(record.title, text, content->file_name);
    row.snippet = paper_snippet(record.title, text);
    row.folded = search_folded(QString(record.title + u'\n' + text));
    row.color = to_qcolor(record.colors.paper_color);
    row.created = record.created;
    return row;
}

// The screen the user looks at: the one under the pointer.
QScreen* screen_in_use() {
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    // When the pointer is on no screen, the primary screen is used. That can still be null, and
    // open_list checks for it.
    return screen ? screen : QGuiApplication::primaryScreen();
}

} // namespace

PaperFinder::PaperFinder(Tfrmmain& main) : QObject(&main), main_(main) {}

PaperFinder::~PaperFinder() {
    // window_ is a QPointer: it is null once the window has been destroyed, and deleting null does
    // nothing.
    delete window_;
}

void PaperFinder::open_list() {
    // On the first opening the window is centered in the available area of the screen under the
    // pointer. Later openings keep its place and reload its rows.
    if (!window_) {
        window_ = new PaperListWindow(*this);
        if (QScreen* screen = screen_in_use()) {
            QRect place(QPoint(), window_->size());
            place.moveCenter(screen->availableGeometry().center());
            window_->move(place.topLeft());
        }
    } else {
        // Papers changed while the list was closed or behind them.
        window_->reload();
    }
    window_->show();
    force_foreground(window_->windowHandle());
    window_->focus_search();
}

QList<PaperMenuEntry> PaperFinder::menu_entries(int limit, bool& more) {
    QList<PaperMenuEntry> entries;
    more = false;
    // position counts every paper in paper_list, hidden ones included, so an entry carries its
    // list index. For example, with limit 2 and visible papers at 0, 2 and 5, the entries are 0
    // and 2 and more becomes true. more is set only when another visible paper actually exists.
    for (qsizetype position = 0; position < main_.paper_list.size(); ++position) {
        Tfrmpaper* paper = main_.paper_list[position];
        if (!paper->isVisible())
            continue;
        if (entries.size() == limit) {
            more = true;
            break;
        }
        entries.append({int(position), index_.summary(paper).caption});
    }
    return entries;
}

QList<PaperRow> PaperFinder::paper_rows(bool with_trash) {
    QList<PaperRow> rows;
    for (Tfrmpaper* paper : main_.paper_list) {
        if (paper->isVisible())
            rows.append(text_row(paper, index_.summary(paper)));
    }
    for (Tfrmpict* picture : main_.picture_list) {
        if (picture->isVisible())
            rows.append(picture_row(picture, index_.summary(picture)));
    }
    if (with_trash)
        rows.append(trashed_rows());
    // The stable sort orders rows by creation time, newest first. Rows with equal times keep their
    // build order: text papers, then pictures, then the trash.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const PaperRow& a, const PaperRow& b) { return a.created > b.created; });
    return rows;
}

QList<PaperRow> PaperFinder::trashed_rows() {
    // A shown paper's file says it is shown: no need to read it.
    QSet<QString> shown;
    for (const Tfrmpaper* paper : main_.paper_list) {
        if (paper->isVisible())
            shown.insert(paper->paper_id());
    }
    QHash<QString, DataFile> files;
    QList<PaperRow> rows;
    const QFileInfoList infos =
        QDir(main_.data_folder()).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& info : infos) {
        if (shown.contains(info.fileName()))
            continue;
        // A file not seen before gets a default DataFile whose size is -1, so it never matches and
        // is always read. Replacing data_files_ with files afterwards drops entries for files that
        // are gone.
        DataFile file = data_files_.value(info.filePath());
        if (file.modified != info.lastModified() || file.size != info.size())
            file = {info.lastModified(), info.size(), trashed_row(info.filePath())};
        if (file.trashed)
            rows.append(*file.trashed);
        files.insert(info.filePath(), file);
    }
    data_files_ = files;
    return rows;
}

void PaperFinder::bring_paper(const PaperRow& row) {
    // After the list's key press is done with: bringing a paper lets events
    // run while it shakes.
    QTimer::singleShot(0, this, [this, row] {
        // The row was copied into the lambda. Its paper is tested again here, because by now it
        // may have been closed or hidden.
        if (row.kind == PaperRow::Kind::trashed)
            bring_trashed(row.path);
        else if (row.paper && row.paper->isVisible())
            show_paper(row.paper);
    });
}

void PaperFinder::bring_trashed(const QString& path) {
    const qsizetype before = main_.paper_list.size();
    // A non-empty string from restore_paper_file is an error. It is shown, and nothing is brought
    // to the front.
    if (const QString error = main_.restore_paper_file(path); !error.isEmpty()) {
        MessageBoxes::show(nullptr, QMessageBox::Critical, QStringLiteral("error"), error);
        return;
    }
    // A new window, or the one a failed restore left on the screen.
    const QString id = QFileInfo(path).fileName();
    // Scanning back from the end finds the newest window first: one appended by the restore (index
    // at or past before), or a visible paper with the file's id.
    for (qsizetype i = main_.paper_list.size() - 1; i >= 0; --i) {
        Tfrmpaper* paper = main_.paper_list[i];
        if (paper->isVisible() && (i >= before || paper->paper_id() == id)) {
            show_paper(paper);
            return;
        }
    }
}

void PaperFinder::remove_paper(const PaperRow& row, QWidget* asking) {
    switch (row.kind) {
    case PaperRow::Kind::text:
        // qobject_cast yields null when the row's paper is gone or is not of that type, and
        // nothing happens then.
        if (auto* paper = qobject_cast<Tfrmpaper*>(row.paper.data()))
            paper->btn_closeMouseUp(false);
        break;
    case PaperRow::Kind::picture:
        if (auto* picture = qobject_cast<Tfrmpict*>(row.paper.data()))
            picture->close1Click();
        break;
    case PaperRow::Kind::trashed:
        // The file goes to the system trash only after the user agrees and only if it still
        // exists.
        if (ask_delete_trashed(asking) && QFileInfo::exists(row.path))
            move_file_to_trash(row.path);
        break;
    }
}
