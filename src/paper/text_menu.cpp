/*
 * Builds the text control's context-menu commands with Ctrl shortcuts and hands the action–key
 * pairs to a ShortcutsInUse bound to the control's keyboard focus. The QMenu itself is made only
 * on the first popup. The constructor records the menu order in items_ and collects the commands
 * that change the text's look in style_actions_. popup arms the shortcuts, enables or disables
 * those commands by the lock, then shows the menu, and hiding the menu enables them again.
 */
#include "text_menu.h"

#include "paper_editing.h"
#include "shortcuts_in_use.h"

#include <QMenu>
#include <QTextEdit>

TextMenu::TextMenu(PaperEditing& editing, QTextEdit* memo1) : memo1_(memo1) {
    ShortcutsInUse::Shortcuts shortcuts;
    // Each action is parented to the text control and scoped to it by Qt::WidgetShortcut; its key
    // is only recorded here, for ShortcutsInUse to assign. The action is returned so the style
    // commands can be gathered.
    auto add = [&](const char* caption, QKeyCombination shortcut, auto handler) {
        auto* action = new QAction(QString::fromUtf8(caption), memo1);
        action->setShortcutContext(Qt::WidgetShortcut);
        shortcuts.append({action, QKeySequence(shortcut)});
        QObject::connect(action, &QAction::triggered, &editing, handler);
        memo1->addAction(action);
        items_.append(action);
        return action;
    };
    // A null entry marks where PopupMenu2 puts a separator.
    auto separator = [this] { items_.append(nullptr); };
    add("&Undo", Qt::CTRL | Qt::Key_Z, &PaperEditing::undo1Click);
    separator();
    add("Cu&t", Qt::CTRL | Qt::Key_X, &PaperEditing::cut1Click);
    add("&Copy", Qt::CTRL | Qt::Key_C, &PaperEditing::copy1Click);
    add("&Paste", Qt::CTRL | Qt::Key_V, &PaperEditing::paste1Click);
    add("Se&lect all", Qt::CTRL | Qt::Key_A, &PaperEditing::selectall1Click);
    separator();
    style_actions_ = {
        add("&Bold", Qt::CTRL | Qt::Key_B, &PaperEditing::bolder1Click),
        add("&Italic", Qt::CTRL | Qt::Key_I, &PaperEditing::Italic1Click),
        add("&Underline", Qt::CTRL | Qt::Key_U, &PaperEditing::Underline1Click),
        add("S&trike Out", Qt::CTRL | Qt::Key_T, &PaperEditing::StrikeOut1Click),
        add("Font ...", Qt::CTRL | Qt::Key_F, &PaperEditing::Font1Click),
        add("Reset style", Qt::CTRL | Qt::Key_R, &PaperEditing::resetstyle1Click),
    };
    separator();
    // Insert date joins the style commands, so a locked paper also loses it while the menu is
    // open.
    style_actions_.append(
        add("Insert date", Qt::CTRL | Qt::Key_D, &PaperEditing::Insertdate1Click));
    separator();
    add("save", Qt::CTRL | Qt::Key_S, &PaperEditing::save1Click);
    shortcuts_ = new ShortcutsInUse(memo1, ShortcutsInUse::InUse::keyboard, std::move(shortcuts));
}

QMenu* TextMenu::PopupMenu2() {
    if (menu_)
        return menu_;
    menu_ = new QMenu(memo1_);
    // Null entries become separators, so the menu follows the constructor's order.
    for (QAction* item : items_) {
        if (item)
            menu_->addAction(item);
        else
            menu_->addSeparator();
    }
    // Between uses every shortcut stays live: the commands check the lock
    // themselves, and a paper unlocked after the menu was last open takes
    // Ctrl+B at once.
    QObject::connect(menu_, &QMenu::aboutToHide, menu_, [this] {
        for (QAction* action : style_actions_)
            action->setEnabled(true);
    });
    return menu_;
}

void TextMenu::popup(const QPoint& screen_pos, bool locked) {
    // The menu shows them even when the text control never had the keyboard.
    shortcuts_->arm(true);
    for (QAction* action : style_actions_)
        action->setEnabled(!locked);
    PopupMenu2()->popup(screen_pos);
}
