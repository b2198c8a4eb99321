/*
 * Serves the paper list as a three-column table over a filtered view. rows_ holds every paper, and
 * shown_ holds the indices into rows_ of the papers that match the search words; each view row
 * maps through shown_. set_rows and set_search both rebuild shown_ inside a model reset, so
 * attached views drop their indexes. When the new words only narrow the old ones, set_search
 * filters the previous shown_ rather than every row.
 */
#include "paper_list_model.h"

#include "date_time.h"
#include "paper_search.h"

#include <numeric>

namespace {

// A trashed or picture paper gets its kind's text even when rolled, because those cases return
// before rolled is checked. A plain, unrolled text paper gets an empty string.
QString state_text(const PaperRow& row) {
    switch (row.kind) {
    case PaperRow::Kind::trashed:
        return QStringLiteral("in the trash can");
    case PaperRow::Kind::picture:
        return QStringLiteral("picture");
    case PaperRow::Kind::text:
        break;
    }
    return row.rolled ? QStringLiteral("rolled up") : QString();
}

QString created_text(double created) {
    // The stored value is a day count, turned into a date-time by from_day_count before it is
    // formatted.
    return format_date_time(QStringLiteral("yyyy/mm/dd hh:nn"), from_day_count(created));
}

} // namespace

PaperListModel::PaperListModel(QObject* parent) : QAbstractTableModel(parent) {}

void PaperListModel::set_rows(QList<PaperRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    // words_ is kept, so fresh rows are filtered by the current search at once.
    shown_ = matching(all_rows());
    endResetModel();
}

void PaperListModel::set_search(const QString& query) {
    const QStringList words = search_words(query);
    // Queries that fold and split to the same words, such as one with an added trailing space,
    // cause no reset, so the current row stays.
    if (words == words_)
        return;
    // This must run before words_ is replaced, because narrows compares the old words with the new
    // ones. Example: going from "caf" to "cafe" checks only the rows shown before, while deleting
    // back to "caf" checks every row again.
    const QList<int> candidates = narrows(words_, words) ? shown_ : all_rows();
    beginResetModel();
    words_ = words;
    shown_ = matching(candidates);
    endResetModel();
}

QList<int> PaperListModel::all_rows() const {
    QList<int> all(rows_.size());
    // Indices in stored order, for example {0, 1, 2} for three rows.
    std::iota(all.begin(), all.end(), 0);
    return all;
}

QList<int> PaperListModel::matching(const QList<int>& candidates) const {
    // With no search words, every candidate passes unchanged.
    if (words_.isEmpty())
        return candidates;
    QList<int> found;
    for (int candidate : candidates) {
        if (matches_all(rows_[candidate].folded, words_))
            found.append(candidate);
    }
    return found;
}

int PaperListModel::rowCount(const QModelIndex& parent) const {
    // A flat table: no index has children.
    return parent.isValid() ? 0 : int(shown_.size());
}

int PaperListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : column_count;
}

QVariant PaperListModel::data(const QModelIndex& index, int role) const {
    // Rejects indexes that point past a shown_ that shrank.
    if (!index.isValid() || index.row() >= shown_.size())
        return {};
    const PaperRow& r = row(index.row());
    const QString state = state_text(r);
    switch (index.column()) {
    case paper_column:
        if (role == Qt::DisplayRole)
            return r.caption;
        // A screen reader hears what a sighted user sees in the swatch and
        // the greyed row.
        if (role == Qt::AccessibleTextRole)
            return state.isEmpty() ? r.caption : r.caption + QStringLiteral(", ") + state;
        // A picture paper shows its thumbnail; every other kind, trashed ones included, shows its
        // colour swatch.
        if (role == Qt::DecorationRole)
            return r.kind == PaperRow::Kind::picture ? QVariant(r.thumbnail) : QVariant(r.color);
        break;
    case text_column:
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return r.snippet;
        break;
    case created_column:
        // Example: a rolled text paper reads as its date followed by ", rolled up", while a plain
        // text paper gets the date alone.
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return state.isEmpty() ? created_text(r.created)
                                   : created_text(r.created) + QStringLiteral(", ") + state;
        break;
    default:
        break;
    }
    // Reached from every column for the roles not answered above, so the tooltip and the grey text
    // of a trashed paper cover the whole row.
    if (role == Qt::ToolTipRole)
        return r.caption;
    if (role == Qt::ForegroundRole && r.kind == PaperRow::Kind::trashed)
        return QColor(Qt::gray);
    return {};
}

QVariant PaperListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case paper_column:
        return QStringLiteral("Paper");
    case text_column:
        return QStringLiteral("Text");
    case created_column:
        return QStringLiteral("Created");
    default:
        return {};
    }
}
