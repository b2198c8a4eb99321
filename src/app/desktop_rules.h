#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>

// The caption of a paper in the tray menu's "Papers" list and in the paper
// list: its title, or else the first line of its text that shows anything,
// or else "(empty)" and its paper id, so that no entry is blank.
QString paper_menu_caption(const QString& title, const QString& text, const QString& paper_id);

// The first words of a paper's text, to show beside its caption: the text
// after the line the caption shows (all of it for a titled paper), its
// spaces and line breaks run together, at most about `length` characters,
// cut between words.
QString paper_snippet(const QString& title, const QString& text, int length = 80);

// How many paper entries fit in one column of the "Papers" submenu on a
// screen `screen_height` pixels high, with `fixed_height` taken by the menu's
// frame and its last entries and each entry `entry_height` high.
int papers_menu_rows(int screen_height, int entry_height, int fixed_height);

// The shake that shows which paper was chosen from the "Papers" list: the
// top at step 0 .. shake_steps - 1 for a paper whose top is top. It swings
// down first, through two sine periods, with an amplitude shrinking from 51
// to 1 pixel.
constexpr int shake_steps = 51;
int shake_top(int top, int step);

// Where a paper at `rect` must go so that a screen shows it: nothing when
// some screen shows at least a grip of it (40 x 15 pixels, or all of a
// smaller paper); else the place nearest to where it is inside the nearest
// screen, as far as it fits. Nothing without screens.
std::optional<QPoint> onscreen_position(const QRect& rect, const QList<QRect>& screens);

// What a start without arguments does for the user. Where the desktop has a
// notification area the icon is the way in, and no one looks at a screen
// that is not shown, so nothing happens. Otherwise the papers are the way in:
// a new paper appears when none is shown, and a later start brings the
// papers to the front.
enum class PlainStart { nothing, new_paper, bring_to_front };
PlainStart plain_start(bool tray_available, bool screen_seen, bool later_start, int papers_shown);

// The notice of the first start with a notification area, for the desktop's
// language code ("JPN", "ENU", ...).
QString first_run_notice(const QString& locale_code);

// Whether the tray has put its icon in place, by the icon's geometry: a
// shown icon sits at the screen's top left corner until the tray takes it,
// and a balloon shown then points at that corner.
bool tray_icon_placed(const QRect& icon_geometry);
