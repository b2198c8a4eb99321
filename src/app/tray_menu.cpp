/*
 * Builds every item of the tray menu once and keeps pointers to them for the controller to
 * connect. Only the "Papers" submenu changes afterwards. Before the menu shows, aboutToShow is
 * passed on as about_to_open so the receiver can call refresh. papers_that_fit measures on that
 * same submenu and clears it, so it has to run before refresh fills the list, not after.
 */
#include "tray_menu.h"

#include "desktop_rules.h"

#include <QApplication>
#include <QMenu>
#include <QStyle>

namespace {

QIcon standard_icon(QStyle::StandardPixmap pixmap) {
    return QApplication::style()->standardIcon(pixmap);
}

} // namespace

TrayMenu::TrayMenu(QWidget* parent) : QObject(parent) {
    PopupMenu1 = new QMenu(parent);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Its title when it sits in a paper's menu, on desktops without a tray.
    PopupMenu1->setTitle(QStringLiteral("Quillomatic"));
    const QIcon settings_icon = standard_icon(QStyle::SP_FileDialogDetailedView);

    // The "New" action is marked as the menu's default action.
    new_paper = PopupMenu1->addAction(standard_icon(QStyle::SP_FileIcon), QStringLiteral("New"));
    PopupMenu1->setDefaultAction(new_paper);
    new_picture =
        PopupMenu1->addAction(standard_icon(QStyle::SP_DesktopIcon), QStringLiteral("New picture"));
    trash_can =
        PopupMenu1->addAction(standard_icon(QStyle::SP_TrashIcon), QStringLiteral("Trash can ..."));
    default_font = PopupMenu1->addAction(standard_icon(QStyle::SP_FileDialogContentsView),
                                         QStringLiteral("Default font ..."));
    PopupMenu1->addSeparator();
    set_hotkey = PopupMenu1->addAction(settings_icon, QStringLiteral("Set Hotkey ..."));
    startup = PopupMenu1->addAction(settings_icon, QStringLiteral("Enabled at Startup ..."));
    global_setting = PopupMenu1->addAction(settings_icon, QStringLiteral("Global Setting ..."));
    PopupMenu1->addSeparator();

    // Stays empty until refresh fills it.
    papers = PopupMenu1->addMenu(QStringLiteral("Papers"));
    // Emits paper_list_asked directly, so the controller needs no extra wiring for it.
    all_papers =
        PopupMenu1->addAction(QStringLiteral("All papers ..."), this, &TrayMenu::paper_list_asked);
    lower_all = PopupMenu1->addAction(QStringLiteral("Lower all papers"));
    QMenu* arrange = PopupMenu1->addMenu(QStringLiteral("Arrange papers"));
    arrange_left = arrange->addAction(QStringLiteral("Arrange Left"));
    arrange_right = arrange->addAction(QStringLiteral("Arrange Right"));
    roll_all = arrange->addAction(QStringLiteral("Roll all papers"));
    unroll_all = arrange->addAction(QStringLiteral("Unroll all papers"));
    snap = PopupMenu1->addAction(QStringLiteral("Snap papers"));
    // Checkable, with the check set from the caller's values in refresh.
    snap->setCheckable(true);
    active_individually = PopupMenu1->addAction(QStringLiteral("Active Individually"));
    active_individually->setCheckable(true);
    QMenu* online = PopupMenu1->addMenu(QStringLiteral("Online"));
    submit_data = online->addAction(QStringLiteral("submit data"));
    get_data = online->addAction(QStringLiteral("get data"));
    online->addSeparator();
    online_setting = online->addAction(QStringLiteral("Online setting ..."));
    PopupMenu1->addSeparator();
    close =
        PopupMenu1->addAction(standard_icon(QStyle::SP_DialogCloseButton), QStringLiteral("Close"));

    connect(PopupMenu1, &QMenu::aboutToShow, this, &TrayMenu::about_to_open);
}

// A separator, then one entry that emits paper_list_asked, the same signal as the top-level "All
// papers ..." item.
void TrayMenu::add_list_entry(bool more) {
    papers->addSeparator();
    papers->addAction(more ? QStringLiteral("More papers ...") : QStringLiteral("All papers ..."),
                      this, &TrayMenu::paper_list_asked);
}

int TrayMenu::papers_that_fit(int screen_height) {
    // Measured on the menu itself, in the style and font it is shown in.
    papers->clear();
    add_list_entry(true);
    // The fixed part is the menu's frame plus the separator and the list entry; one added row on
    // top of it gives one entry's height by difference. Example: 40 with the list entry alone and
    // 62 with "Measure" makes entry 22.
    const int fixed = papers->sizeHint().height();
    papers->addAction(QStringLiteral("Measure"));
    const int entry = papers->sizeHint().height() - fixed;
    // Leaves the submenu empty, so no measuring row is ever shown.
    papers->clear();
    return papers_menu_rows(screen_height, entry, fixed);
}

void TrayMenu::refresh(bool snap_on, bool multi_active, const QList<PaperMenuEntry>& entries,
                       bool more) {
    snap->setChecked(snap_on);
    active_individually->setChecked(multi_active);
    papers->clear();
    for (const PaperMenuEntry& entry : entries) {
        // A caption is text, never an access key.
        QString caption = entry.caption;
        // In Qt menu text a single & marks an access key, so "A&B" becomes "A&&B" and shows as
        // typed.
        caption.replace(u'&', QLatin1String("&&"));
        // Copied into the lambda by value, so each action emits its own position.
        const int position = entry.position;
        papers->addAction(caption, this, [this, position] { Q_EMIT paper_chosen(position); });
    }
    // Appended after the papers, so the list always ends in the entry that opens the full list.
    add_list_entry(more);
}
