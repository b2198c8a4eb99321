#pragma once

#include <QList>

class PaperEditing;
class QAction;
class QMenu;
class ShortcutsInUse;
class QPoint;
class QTextEdit;

// The text control's context menu. Its shortcuts act while the text control
// has the keyboard focus, and only then are they registered.
class TextMenu {
public:
    TextMenu(PaperEditing& editing, QTextEdit* memo1);

    // Opens the menu at the screen point; the commands that change the text's
    // look are disabled on a locked paper while it is open.
    void popup(const QPoint& screen_pos, bool locked);

    // The menu, made on first use: a start with hundreds of papers should
    // not pay for menus nobody opens. The shortcuts work without it.
    QMenu* PopupMenu2();

private:
    QTextEdit* memo1_;
    // In menu order; null stands for a separator.
    QList<QAction*> items_;
    QList<QAction*> style_actions_;
    QMenu* menu_ = nullptr;
    ShortcutsInUse* shortcuts_ = nullptr; // owned by the text control
};
