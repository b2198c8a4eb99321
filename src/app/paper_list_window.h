#pragma once

#include "paper_list_model.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QTreeView;

// What the paper list shows and what its commands do to the papers.
class PaperListSource {
public:
    virtual ~PaperListSource() = default;
    // Every shown paper, and with_trash those in the trash can too, newest
    // first.
    virtual QList<PaperRow> paper_rows(bool with_trash) = 0;
    // Brings the paper to the user, restored from the trash can if need be.
    virtual void bring_paper(const PaperRow& row) = 0;
    // Removes the paper as the paper itself does, asking what it asks; one in
    // the trash can goes to the desktop's trash, as the trash can's "Delete".
    virtual void remove_paper(const PaperRow& row, QWidget* asking) = 0;
};

// "All papers": every paper in one list with a search field above it. What
// is typed filters the rows at once; Enter or a double click brings the paper
// chosen to the user, Delete removes it, Escape closes the list. The keyboard
// alone does it all: the arrows go from the search field into the list, and
// typing in the list goes on in the search field.
class PaperListWindow : public QWidget {
    Q_OBJECT
public:
    explicit PaperListWindow(PaperListSource& source, QWidget* parent = nullptr);

    // Reads the rows anew, keeping the search and the current paper.
    void reload();
    // Gives the search field the keyboard, what was typed before selected so
    // that typing replaces it.
    void focus_search();

    QLineEdit* search = nullptr;
    QCheckBox* trash_toggle = nullptr;
    QTreeView* list = nullptr;
    QLabel* count = nullptr;
    PaperListModel* model = nullptr;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void create_controls();
    void searched();
    void make_current(int row);
    void bring(int row);
    void remove_current();
    bool search_key(QKeyEvent* key);
    bool list_key(QKeyEvent* key);

    PaperListSource& source_;
};
