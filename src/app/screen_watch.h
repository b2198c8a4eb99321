#pragma once

#include <QList>
#include <QObject>
#include <QRect>
#include <QTimer>

#include <functional>

class QScreen;
class QWidget;

// The work areas of the desktop's screens, the primary one first.
QList<QRect> desktop_screens();

// Moves a paper that no screen shows onto the nearest screen; returns
// whether it moved.
bool keep_on_screens(QWidget* paper, const QList<QRect>& screens);

// Keeps every shown paper where a screen shows it while screens are added,
// removed or change size: once the screens have settled, a paper left
// outside all of them moves onto the nearest one. Papers that show in part
// stay where they are.
class ScreenWatch : public QObject {
    Q_OBJECT
public:
    using Papers = std::function<QList<QWidget*>()>;
    using Screens = std::function<QList<QRect>()>;

    // papers gives the shown papers; screens the screens' work areas.
    explicit ScreenWatch(Papers papers, Screens screens = desktop_screens,
                         QObject* parent = nullptr);

    // Moves every paper no screen shows; returns how many moved.
    int keep_papers_on_screens();

private:
    void watch(QScreen* screen);
    void screens_changed();

    Papers papers_;
    Screens screens_;
    // A screen that goes or comes brings several changes at once; the papers
    // move once, after the last of them.
    QTimer settle_;
};
