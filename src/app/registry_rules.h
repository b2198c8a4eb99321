#pragma once

#include <QSet>
#include <QStringList>

// The order in which text papers are loaded at start, first to last, from the
// stacking list (most recently activated first) and the file names found in
// the data folder (sorted by name). Ids of the stacking list that have files
// come first in its order, then the other files, newest name first. The
// caller loads from the last entry to the first, so the most recently
// activated paper is created last and lies on top.
QStringList paper_load_order(const QStringList& zorder, const QStringList& found_files);

// Moves an activated paper's id to the front; each id is kept once.
void move_to_front(QStringList& zorder, const QString& id);

// A creation moment whose paper id is not taken: the moment itself, or the
// next free millisecond after it. Papers created in the same millisecond
// would otherwise share one file and overwrite each other.
double unique_creation_moment(double created, const QSet<QString>& taken_ids);

// One message for everything that failed at exit: the first few failures,
// and how many more there were.
QString failure_summary(const QStringList& failures);

// Drops the ids that name no paper of this run.
QStringList prune_zorder(const QStringList& zorder, const QSet<QString>& paper_ids);
