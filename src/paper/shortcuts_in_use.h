#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>

#include <utility>

class QAction;
class QWidget;

// Gives actions their shortcuts only while a widget is in use, and takes
// them away when it is not. Shortcuts live in one map for the whole
// application, whose every insertion and removal walks it: with shortcuts
// only on the paper in use it stays short, however many papers there are,
// and neither the start nor the exit pays for each paper again and again.
class ShortcutsInUse : public QObject {
public:
    enum class InUse {
        keyboard, // the widget has the keyboard, or lost it to a menu
        window,   // the widget's window is the active one
    };
    using Shortcuts = QList<std::pair<QAction*, QKeySequence>>;

    // Belongs to the widget.
    ShortcutsInUse(QWidget* widget, InUse in_use, Shortcuts shortcuts);

    // Gives the shortcuts, or takes them away.
    void arm(bool on);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    InUse in_use_;
    Shortcuts shortcuts_;
    bool armed_ = false;
};
