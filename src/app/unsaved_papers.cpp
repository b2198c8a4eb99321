/*
 * Keeps, per text paper, the state its file holds and the state its recovery copy holds. A state
 * is the header line, the document pointer and a revision counter that each content change raises.
 * A change marks the paper pending and restarts a single-shot timer. flush then compares each
 * pending paper's current state with both and posts a write or a removal of its copy to the
 * SerialWriter. Picture papers share one copy of their settings entries. Saves reported through
 * written reset the saved state and drop the copy.
 */
#include "unsaved_papers.h"

#include "paper_file.h"
#include "paper_header.h"
#include "recovery_folder.h"
#include "tfrmpaper.h"
#include "tfrmpict.h"
#include "whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextEdit>

#include <algorithm>
#include <utility>

namespace {

// Copies are made in a pause of typing, so that making the copy of a large
// paper never holds up a keystroke that follows at once; but never later than
// a moment after the first change, so that typing without a pause is copied
// too and a crash loses no more than the last two seconds.
constexpr int typing_pause_ms = 300;
constexpr int latest_copy_ms = 1700;

} // namespace

UnsavedPapers::UnsavedPapers(const QString& program_folder, std::function<QFont()> default_font,
                             std::function<QStringList()> picture_entries, QObject* parent)
    : QObject(parent), data_folder_(QDir(program_folder).filePath(QStringLiteral("data"))),
      folder_(recovery_folder_of(program_folder)), default_font_(std::move(default_font)),
      picture_entries_(std::move(picture_entries)) {
    flush_timer_.setSingleShot(true);
    connect(&flush_timer_, &QTimer::timeout, this, &UnsavedPapers::flush);
    // failure_told_ is never cleared here, so only the first error of a run is emitted.
    connect(&writer_, &SerialWriter::failed, this, [this](const QString& error) {
        if (!failure_told_)
            Q_EMIT copy_failed(error);
        failure_told_ = true;
    });
}

UnsavedPapers::~UnsavedPapers() = default;

void UnsavedPapers::add(Tfrmpaper& paper, Origin origin) {
    // operator[] creates a default entry with no saved state and no copy.
    Tracked& tracked = papers_[&paper];
    watch_document(&paper);
    // Loaded: the current state is the saved one. File size and time are kept so unchanged can
    // notice later edits by others.
    if (origin == Origin::loaded) {
        tracked.saved = state_of(paper);
        tracked.saved_font = default_font_();
        const QFileInfo file(data_file(paper.paper_id()));
        tracked.file_size = file.size();
        tracked.file_modified = file.lastModified();
    } else if (origin == Origin::recovered) {
        tracked.copied = state_of(paper);
        tracked.copy_name = paper.paper_id();
    } else {
        // Fresh: nothing saved, so it is pending at once and unchanged reports false.
        touched(&paper);
    }
    connect(&paper, &Tfrmpaper::changed, this, [this, &paper] {
        // Watches the document again in case the paper now shows another one; a document already
        // watched returns at once.
        watch_document(&paper);
        touched(&paper);
    });
    // The copy must never outrun the paper file: a copy that reaches the
    // disk after the save would be taken for a later state.
    connect(&paper, &Tfrmpaper::about_to_write, this, [this] { writer_.wait(); });
    connect(&paper, &Tfrmpaper::written, this,
            [this, &paper](const PaperRecord& record) { written(&paper, record); });
    // The key is captured as a plain address, since the object is being torn down when this runs.
    connect(&paper, &QObject::destroyed, this, [this, key = &paper] {
        papers_.remove(key);
        pending_.remove(key);
    });
}

void UnsavedPapers::watch_document(Tfrmpaper* paper) {
    QTextDocument* document = paper->memo1->document();
    // Guards against counting one change twice through a second connection.
    if (revisions_.contains(document))
        return;
    revisions_.insert(document, 0);
    connect(document, &QTextDocument::contentsChanged, this, [this, document, paper] {
        ++revisions_[document];
        touched(paper);
    });
    connect(document, &QObject::destroyed, this, [this, document] { revisions_.remove(document); });
}

UnsavedPapers::State UnsavedPapers::state_of(const Tfrmpaper& paper) const {
    const QTextDocument* document = paper.memo1->document();
    // The revision stands for the content without comparing text; the document pointer tells a
    // replaced document apart from one whose counter only restarts at 0.
    return {build_header_line(paper.record()), document, revisions_.value(document)};
}

void UnsavedPapers::touched(Tfrmpaper* paper) {
    pending_.insert(paper, paper);
    wait_for_a_pause();
}

void UnsavedPapers::wait_for_a_pause() {
    // Invalid after each flush, so the deadline counts from the first change since then.
    if (!first_change_.isValid())
        first_change_.start();
    const qint64 left = latest_copy_ms - first_change_.elapsed();
    // First change at 0 ms: left 1700, clamped to 300. A keystroke at 1500 ms: left 200, so the
    // flush runs by 1700 even if typing goes on. Past 1700, left is negative and clamps to 0.
    flush_timer_.start(int(std::clamp<qint64>(left, 0, typing_pause_ms)));
}

void UnsavedPapers::written(Tfrmpaper* paper, const PaperRecord& record) {
    Tracked& tracked = papers_[paper];
    State saved = state_of(*paper);
    // The header comes from the record that was written.
    saved.header_line = build_header_line(record);
    tracked.saved = saved;
    tracked.saved_font = default_font_();
    const QFileInfo file(data_file(paper->paper_id()));
    tracked.file_size = file.size();
    tracked.file_modified = file.lastModified();
    if (!tracked.copy_name.isEmpty())
        remove_copy(std::exchange(tracked.copy_name, QString()));
    tracked.copied.reset();
}

bool UnsavedPapers::unchanged(const Tfrmpaper& paper) const {
    const auto tracked = papers_.constFind(&paper);
    // False for an untracked paper, one never saved, a changed state, or a different default font.
    if (tracked == papers_.constEnd() || !tracked->saved || *tracked->saved != state_of(paper) ||
        tracked->saved_font != default_font_())
        return false;
    const QFileInfo file(data_file(paper.paper_id()));
    // A file that is gone, or that changed size or time since it was written, counts as changed.
    return file.exists() && file.size() == tracked->file_size &&
           file.lastModified() == tracked->file_modified;
}

void UnsavedPapers::flush() {
    // Invalidated first, so a change made after this starts a new deadline.
    first_change_.invalidate();
    for (const QPointer<Tfrmpaper>& paper : std::as_const(pending_)) {
        // Null if the paper was destroyed after it was marked.
        if (paper)
            flush_paper(paper);
    }
    pending_.clear();
    if (pictures_pending_)
        flush_pictures();
    pictures_pending_ = false;
}

void UnsavedPapers::flush_paper(Tfrmpaper* paper) {
    const auto found = papers_.find(paper);
    if (found == papers_.end())
        return;
    Tracked& tracked = *found;
    // Off the screen unsaved (closed without saving, deleted): the copy goes
    // with the changes. Saved papers need none.
    const State now = state_of(*paper);
    if (!paper->isVisible() || tracked.saved == now) {
        if (!tracked.copy_name.isEmpty())
            remove_copy(std::exchange(tracked.copy_name, QString()));
        tracked.copied.reset();
        return;
    }
    const QString id = paper->paper_id();
    // The copy is already current under this id.
    if (tracked.copied == now && tracked.copy_name == id)
        return;
    // A paper that took another id leaves no copy under the old one.
    if (!tracked.copy_name.isEmpty() && tracked.copy_name != id)
        remove_copy(tracked.copy_name);
    // true selects the checked paper-file write of write_copy.
    write_copy(id, paper->file_bytes(paper->record()), true);
    tracked.copied = now;
    tracked.copy_name = id;
}

void UnsavedPapers::add_picture(Tfrmpict& picture) {
    connect(&picture, &Tfrmpict::changed, this, &UnsavedPapers::pictures_touched);
    // A new one is a change; one just loaded is found as saved.
    pictures_touched();
}

void UnsavedPapers::pictures_touched() {
    pictures_pending_ = true;
    wait_for_a_pause();
}

void UnsavedPapers::pictures_saved() {
    // The entries as they are now become the saved list.
    pictures_saved_ = picture_entries_();
    if (!pictures_copied_.isEmpty())
        remove_copy(pictures_copy_name());
    pictures_copied_.clear();
}

void UnsavedPapers::pictures_recovered() {
    pictures_copied_ = picture_entries_();
    pictures_saved_ = {};
}

void UnsavedPapers::flush_pictures() {
    const QStringList now = picture_entries_();
    // Back to the saved entries: the copy goes. A list differing from both saved and copied gets a
    // new copy; otherwise nothing is written.
    if (now == pictures_saved_) {
        if (!pictures_copied_.isEmpty())
            remove_copy(pictures_copy_name());
        pictures_copied_.clear();
    } else if (now != pictures_copied_) {
        write_copy(pictures_copy_name(), pictures_copy_bytes(now), false);
        pictures_copied_ = now;
    }
}

void UnsavedPapers::write_copy(const QString& name, const QByteArray& bytes, bool paper_file) {
    // Name and bytes are captured by value because the job runs after this call returns.
    writer_.post([folder = folder_, name, bytes, paper_file] {
        // The same checked write as a paper file's, into the recovery folder.
        return paper_file ? save_paper_file(name, bytes, folder, folder)
                          : write_whole_file(QDir(folder).filePath(name), bytes);
    });
}

void UnsavedPapers::remove_copy(const QString& name) {
    writer_.post([path = QDir(folder_).filePath(name)] {
        QFile::remove(path);
        return QString();
    });
}

void UnsavedPapers::flush_and_wait() {
    // Stopping the timer keeps it from firing a second flush after this one.
    flush_timer_.stop();
    flush();
    writer_.wait();
}

QString UnsavedPapers::data_file(const QString& paper_id) const {
    return QDir(data_folder_).filePath(paper_id);
}
