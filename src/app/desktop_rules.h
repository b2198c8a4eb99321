#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

// The caption of a paper in the tray menu's "Papers" list: its title, or the
// first line of its text when it has none.
QString paper_menu_caption(const QString& title, const QString& text);

// The shake that shows which paper was chosen from the "Papers" list: the
// top at step 0 .. shake_steps - 1 for a paper whose top is top. It swings
// down first, through two sine periods, with an amplitude shrinking from 51
// to 1 pixel.
constexpr int shake_steps = 51;
int shake_top(int top, int step);

// Where a paper asked for at `rect` goes so that a screen shows it: where it
// is when some screen shows at least a grip of it (40 x 15 pixels, or all of
// a smaller paper), else moved into the first screen as far as it fits.
QPoint visible_position(const QRect& rect, const QList<QRect>& screens);

// Whether the tray has put its icon in place, by the icon's geometry: a
// shown icon sits at the screen's top left corner until the tray takes it,
// and a balloon shown then points at that corner.
bool tray_icon_placed(const QRect& icon_geometry);
