/*
 * Keeps one PaperSummary per paper in entries_, keyed by the paper's address and built in prepared
 * the first time it is asked for. On first use, the signals that mark an entry stale are
 * connected, and the next request rebuilds that entry. Destroying a paper removes its entry, so an
 * object made later at the same address never receives an old summary.
 */
#include "paper_index.h"

#include "desktop_rules.h"
#include "paper_search.h"
#include "paper_text.h"
#include "tfrmpaper.h"
#include "tfrmpict.h"

#include <QFileInfo>

namespace {

constexpr int thumbnail_size = 16;

PaperSummary summary_of(const Tfrmpaper& paper) {
    const QString text = paper.memo1->toPlainText();
    return {paper_menu_caption(paper.title(), text, paper.paper_id()),
            paper_snippet(paper.title(), text),
            search_folded(QString(paper.title() + u'\n' + text)),
            {}};
}

PaperSummary summary_of(const Tfrmpict& picture) {
    const QString name = QFileInfo(picture.picture_path).fileName();
    const QString memo = picture.memo_text;
    // A picture path with no file name gives "(no picture)". The thumbnail is scaled to fit 16 by
    // 16 while keeping its aspect ratio.
    return {name.isEmpty() ? QStringLiteral("(no picture)") : name,
            paper_snippet(QString(), QString(u'\n' + memo)),
            search_folded(QString(name + u'\n' + memo)),
            picture.picture().scaled(thumbnail_size, thumbnail_size, Qt::KeepAspectRatio,
                                     Qt::SmoothTransformation)};
}

} // namespace

PaperIndex::PaperIndex(QObject* parent) : QObject(parent) {}

const PaperSummary& PaperIndex::prepared(QObject* paper, const std::function<void()>& watch,
                                         const std::function<PaperSummary()>& make) {
    // A new Entry starts stale, so the first request builds its summary. The returned reference
    // points into entries_, and a later insertion into the QHash may invalidate it.
    auto found = entries_.find(paper);
    if (found == entries_.end()) {
        watch();
        connect(paper, &QObject::destroyed, this, [this, paper] { entries_.remove(paper); });
        found = entries_.insert(paper, {});
    }
    if (found->stale) {
        found->summary = make();
        found->stale = false;
    }
    return found->summary;
}

void PaperIndex::mark_stale(QObject* paper) {
    // A paper that was never asked for has no entry, and nothing is recorded for it.
    if (auto found = entries_.find(paper); found != entries_.end())
        found->stale = true;
}

const PaperSummary& PaperIndex::summary(Tfrmpaper* paper) {
    const auto watch = [this, paper] {
        // The text control follows a document that is replaced, and the
        // paper says when its title changes.
        connect(paper->memo1, &QTextEdit::textChanged, this, [this, paper] { mark_stale(paper); });
        connect(paper, &Tfrmpaper::changed, this, [this, paper] { mark_stale(paper); });
    };
    return prepared(paper, watch, [paper] { return summary_of(*paper); });
}

const PaperSummary& PaperIndex::summary(Tfrmpict* picture) {
    const auto watch = [this, picture] {
        // Picture papers have no text control to watch, so only their changed signal marks them
        // stale.
        connect(picture, &Tfrmpict::changed, this, [this, picture] { mark_stale(picture); });
    };
    return prepared(picture, watch, [picture] { return summary_of(*picture); });
}
