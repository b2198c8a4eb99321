#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QWidget;

// One entry of the "Papers" list: the paper's position in the paper list and
// its caption.
struct PaperMenuEntry {
    int position;
    QString caption;
};

// The tray icon's menu. It only holds the items; the main controller connects
// them to their commands and refreshes the menu before each opening.
class TrayMenu : public QObject {
    Q_OBJECT
public:
    explicit TrayMenu(QWidget* parent);

    // How many papers the "Papers" list shows in one column on a screen of
    // that height.
    int papers_that_fit(int screen_height);
    // Check marks and the "Papers" list, rebuilt at every opening. The list
    // ends in an entry that opens the paper list: "More papers ..." when
    // `more` papers are left out of it.
    void refresh(bool snap, bool multi_active, const QList<PaperMenuEntry>& papers, bool more);

    QMenu* PopupMenu1 = nullptr;
    QAction* new_paper = nullptr;
    QAction* new_picture = nullptr;
    QAction* trash_can = nullptr;
    QAction* default_font = nullptr;
    QAction* set_hotkey = nullptr;
    QAction* startup = nullptr;
    QAction* global_setting = nullptr;
    QMenu* papers = nullptr;
    QAction* all_papers = nullptr;
    QAction* lower_all = nullptr;
    QAction* arrange_left = nullptr;
    QAction* arrange_right = nullptr;
    QAction* roll_all = nullptr;
    QAction* unroll_all = nullptr;
    QAction* snap = nullptr;
    QAction* active_individually = nullptr;
    QAction* submit_data = nullptr;
    QAction* get_data = nullptr;
    QAction* online_setting = nullptr;
    QAction* close = nullptr;

Q_SIGNALS:
    // Emitted before the menu opens; the receiver calls refresh.
    void about_to_open();
    // An entry of the "Papers" list was chosen.
    void paper_chosen(int position);
    // The list of all papers was asked for.
    void paper_list_asked();

private:
    void add_list_entry(bool more);
};
