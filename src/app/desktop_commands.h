#pragma once

#include "arrange_rules.h"

#include <QList>
#include <QPointer>
#include <QRect>

#include <functional>

class QWidget;
class Tfrmpaper;
class Tfrmpict;

// The tray menu's commands that act on all text papers at once. Each looks at
// visible papers only: removed papers stay hidden in the list.

// Takes every paper that stays on top off the topmost band.
void lower_all_papers(const QList<Tfrmpaper*>& papers);

// Rolls up every paper that is not rolled (roll true), or unrolls every
// rolled one (roll false). Papers that show something else than their text
// are left as they are.
void roll_all_papers(const QList<Tfrmpaper*>& papers, bool roll);

// Sorts the text papers and the picture papers by creation, oldest first,
// and places them in columns on the work area, text papers first. Locked text
// papers keep their place when skip_locked is set.
void arrange_papers(QList<Tfrmpaper*>& papers, QList<Tfrmpict*>& pictures, ArrangeSide side,
                    bool skip_locked, const QRect& work_area);

// Brings one text or picture paper into view: unrolled, onto a screen when
// none shows it, in front, shaken so that it is seen.
void show_paper(QWidget* paper);

// Brings every program window to the front, keeping their order: the most
// recently activated (first in the list) ends on top.
void bring_all_to_front(const QList<QPointer<QWidget>>& windows_most_recent_first);

// Runs `then` once the tray has put its icon in place, asking for the icon's
// geometry every 100 ms, for 5 s at most: a tray that never says where the
// icon is gets the balloon all the same.
void when_tray_icon_placed(QObject* context, const std::function<QRect()>& icon_geometry,
                           const std::function<void()>& then);
