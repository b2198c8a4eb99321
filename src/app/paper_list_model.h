#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QImage>
#include <QPointer>
#include <QStringList>

class QWidget;

// One row of the paper list: a shown text or picture paper, or a text paper
// in the trash can.
struct PaperRow {
    enum class Kind { text, picture, trashed };
    Kind kind = Kind::text;
    QPointer<QWidget> paper; // the window of a shown paper
    QString path;            // the paper file of one in the trash can
    QString caption;
    QString snippet;
    QString folded; // what the search looks through
    QColor color;   // a text paper's colour
    QImage thumbnail;
    double created = 0;
    bool rolled = false;
};

// The rows of the paper list that match the search: the paper, its first
// words, and when it was created. A search that only adds to what was typed
// looks through the rows found before, not through all of them.
class PaperListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { paper_column, text_column, created_column, column_count };

    explicit PaperListModel(QObject* parent = nullptr);

    // All rows, newest first; the search stays as it is.
    void set_rows(QList<PaperRow> rows);
    void set_search(const QString& query);

    // The matching row shown at that position.
    const PaperRow& row(int shown) const { return rows_[shown_[shown]]; }
    int total() const { return int(rows_.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    // The rows among `candidates` that hold every word of the search.
    QList<int> matching(const QList<int>& candidates) const;
    QList<int> all_rows() const;

    QList<PaperRow> rows_;
    QList<int> shown_;
    QStringList words_;
};
