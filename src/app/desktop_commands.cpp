/*
 * Applies the tray menu's actions to live paper windows. Pure rules such as arrange_columns and
 * shake_top compute the positions. These functions act through the papers' own click handlers and
 * moves, and let events run where a window must repaint between steps.
 */
#include "desktop_commands.h"

#include "desktop_rules.h"
#include "foreground.h"
#include "screen_watch.h"
#include "tfrmpaper.h"
#include "tfrmpict.h"

#include <QCoreApplication>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <memory>

namespace {

constexpr int paper_id_length = 17;

// isVisibleTo ignores the paper's own visibility, so even a hidden paper is judged by whether its
// text control is shown.
bool shows_text(const Tfrmpaper* paper) {
    return paper->memo1->isVisibleTo(paper);
}

} // namespace

void lower_all_papers(const QList<Tfrmpaper*>& papers) {
    for (Tfrmpaper* paper : papers) {
        if (paper->isVisible() && paper->stay_on_top())
            paper->btn_upClick();
    }
}

void roll_all_papers(const QList<Tfrmpaper*>& papers, bool roll) {
    for (Tfrmpaper* paper : papers) {
        // Only papers whose rolled state differs from roll get the double-click, so a paper that
        // is already as asked is left alone.
        if (paper->rolled() != roll && paper->isVisible() && shows_text(paper))
            paper->Image1DblClick();
    }
}

namespace {

// A stable sort keeps the list's order among papers created at the same moment.
template <typename Paper> void sort_by_creation(QList<Paper*>& papers) {
    std::stable_sort(papers.begin(), papers.end(),
                     [](const Paper* a, const Paper* b) { return a->created() < b->created(); });
}

// Only a visible window whose title is exactly paper_id_length (17) characters long is moved.
bool arrangeable(const QWidget* paper) {
    return paper->windowTitle().size() == paper_id_length && paper->isVisible();
}

} // namespace

void arrange_papers(QList<Tfrmpaper*>& papers, QList<Tfrmpict*>& pictures, ArrangeSide side,
                    bool skip_locked, const QRect& work_area) {
    sort_by_creation(papers);
    sort_by_creation(pictures);
    // The caller's lists are sorted in place. placed and sizes grow together, so places[i] belongs
    // to placed[i].
    QList<QWidget*> placed;
    QList<QSize> sizes;
    for (Tfrmpaper* paper : papers) {
        if (arrangeable(paper) && !(skip_locked && paper->locked())) {
            placed.append(paper);
            sizes.append(paper->size());
        }
    }
    for (Tfrmpict* picture : pictures) {
        if (arrangeable(picture)) {
            placed.append(picture);
            sizes.append(picture->size());
        }
    }
    const QList<QPoint> places = arrange_columns(sizes, work_area, side);
    // Papers go exactly where the columns say: snapping, which would match
    // their widths and edges to the papers beside them, is for the mouse.
    for (qsizetype i = 0; i < placed.size(); ++i)
        placed[i]->move(places[i]);
}

void show_paper(QWidget* paper) {
    if (auto* text = qobject_cast<Tfrmpaper*>(paper); text && text->rolled())
        text->Image1DblClick();
    keep_on_screens(paper, desktop_screens());
    force_foreground(paper->windowHandle());
    const int top = paper->y();
    // 51 steps of 10 ms take about half a second. processEvents lets each move show, and the final
    // move restores the saved top.
    for (int step = 0; step < shake_steps; ++step) {
        paper->move(paper->x(), shake_top(top, step));
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    paper->move(paper->x(), top);
}

void bring_all_to_front(const QList<QPointer<QWidget>>& windows_most_recent_first) {
    // Walked oldest first, so the most recent window is raised last. QPointer reads null for a
    // deleted window.
    for (auto window = windows_most_recent_first.crbegin();
         window != windows_most_recent_first.crend(); ++window) {
        // A hidden window stays hidden: a removed paper is not to come back.
        if (*window && (*window)->isVisible())
            force_foreground((*window)->windowHandle());
    }
}

void when_tray_icon_placed(QObject* context, const std::function<QRect()>& icon_geometry,
                           const std::function<void()>& then) {
    auto* poll = new QTimer(context);
    // Shared so that every copy of the lambda counts down the same number. It drops only on ticks
    // without a placed icon: if the icon is placed at the third tick, then runs at 300 ms; if it
    // is never placed, the fiftieth tick takes the count to 0 and then runs at 5 s.
    auto polls_left = std::make_shared<int>(50);
    QObject::connect(poll, &QTimer::timeout, context, [poll, polls_left, icon_geometry, then] {
        if (!tray_icon_placed(icon_geometry()) && --*polls_left > 0)
            return;
        poll->deleteLater();
        then();
    });
    poll->start(100);
}
