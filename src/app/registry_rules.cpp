/*
 * Rules for the list of papers: the order papers are loaded in, keeping a z-order list in line
 * with the papers that exist, a short summary of failures, and moving a creation moment forward
 * until its paper id is free.
 */
#include "registry_rules.h"

#include "date_time.h"

QStringList paper_load_order(const QStringList& zorder, const QStringList& found_files) {
    const QSet<QString> found(found_files.begin(), found_files.end());
    QStringList order;
    QSet<QString> taken;
    // Ids from the z-order come first, in z-order, each once, and only if their file was found.
    for (const QString& id : zorder) {
        if (found.contains(id) && !taken.contains(id)) {
            order.append(id);
            taken.insert(id);
        }
    }
    // The remaining found files follow in reverse listing order. Example: z-order {b} and files
    // {a, b, c} give b, c, a.
    for (auto it = found_files.crbegin(); it != found_files.crend(); ++it) {
        if (!taken.contains(*it)) {
            order.append(*it);
            taken.insert(*it);
        }
    }
    return order;
}

void move_to_front(QStringList& zorder, const QString& id) {
    // Removes every copy of the id, so it ends up in the list exactly once.
    zorder.removeAll(id);
    zorder.prepend(id);
}

QStringList prune_zorder(const QStringList& zorder, const QSet<QString>& paper_ids) {
    QStringList pruned;
    for (const QString& id : zorder) {
        if (paper_ids.contains(id))
            pruned.append(id);
    }
    return pruned;
}

QString failure_summary(const QStringList& failures) {
    constexpr qsizetype shown = 5;
    QString text = failures.mid(0, shown).join(u'\n');
    // Example: seven failures show five lines followed by "... and 2 more".
    if (failures.size() > shown)
        text += QStringLiteral("\n... and %1 more").arg(failures.size() - shown);
    return text;
}

double unique_creation_moment(double created, const QSet<QString>& taken_ids) {
    auto moment = calendar_moment(created);
    // A value that gives no calendar moment is returned unchanged.
    if (!moment)
        return created;
    if (!taken_ids.contains(paper_id(*moment)))
        return created;
    // Steps forward one millisecond at a time until the id is free. Only a clash changes the
    // returned day count.
    do
        moment = next_millisecond(*moment);
    while (taken_ids.contains(paper_id(*moment)));
    return to_day_count(*moment);
}
