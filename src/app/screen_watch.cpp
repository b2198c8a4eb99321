/*
 * Keeps shown papers on some screen when the desktop's screens change. The constructor connects
 * every present screen, and each screen added later, to screens_changed, which only restarts a
 * single-shot timer. When the timer fires, keep_papers_on_screens asks the two given functions for
 * the papers and screen areas of that moment, and moves each paper that keep_on_screens finds
 * outside all of them.
 */
#include "screen_watch.h"

#include "desktop_rules.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QWidget>

Q_DECLARE_LOGGING_CATEGORY(lcRegistry)

namespace {

// Each change restarts the timer, so papers move 300 ms after the last change of a burst.
constexpr int settle_ms = 300;

} // namespace

QList<QRect> desktop_screens() {
    QList<QRect> areas;
    // The primary work area is appended first; with no primary screen it is simply left out.
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        areas.append(primary->availableGeometry());
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen())
            areas.append(screen->availableGeometry());
    }
    return areas;
}

bool keep_on_screens(QWidget* paper, const QList<QRect>& screens) {
    const auto position = onscreen_position(paper->geometry(), screens);
    if (!position)
        return false;
    qCInfo(lcRegistry, "moved %s from %d,%d onto a screen at %d,%d",
           qPrintable(paper->windowTitle()), paper->x(), paper->y(), position->x(), position->y());
    paper->move(*position);
    return true;
}

ScreenWatch::ScreenWatch(Papers papers, Screens screens, QObject* parent)
    : QObject(parent), papers_(std::move(papers)), screens_(std::move(screens)) {
    settle_.setSingleShot(true);
    settle_.setInterval(settle_ms);
    connect(&settle_, &QTimer::timeout, this, &ScreenWatch::keep_papers_on_screens);
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    connect(qApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        // A screen added later gets the same connections as the ones present at construction, and
        // its arrival counts as a change.
        watch(screen);
        screens_changed();
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, &ScreenWatch::screens_changed);
}

void ScreenWatch::watch(QScreen* screen) {
    connect(screen, &QScreen::geometryChanged, this, &ScreenWatch::screens_changed);
    connect(screen, &QScreen::availableGeometryChanged, this, &ScreenWatch::screens_changed);
}

void ScreenWatch::screens_changed() {
    settle_.start();
}

int ScreenWatch::keep_papers_on_screens() {
    const QList<QRect> screens = screens_();
    int moved = 0;
    for (QWidget* paper : papers_())
        moved += keep_on_screens(paper, screens) ? 1 : 0;
    return moved;
}
