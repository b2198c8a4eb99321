#pragma once

#include <QList>

class PaperEditing;
class QAction;
class QMenu;
class QPoint;
class QTextEdit;

// The text control's context menu. Its shortcuts act while the text control
// has the keyboard focus.
class TextMenu {
public:
    TextMenu(PaperEditing& editing, QTextEdit* memo1);

    // Opens the menu at the screen point; the commands that change the text's
    // look are disabled on a locked paper while it is open.
    void popup(const QPoint& screen_pos, bool locked);

    QMenu* PopupMenu2 = nullptr;

private:
    QList<QAction*> style_actions_;
};
