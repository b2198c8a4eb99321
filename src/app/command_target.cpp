/*
 * Carries out the parsed command line's steps on live windows. create_text_paper stores the new
 * text paper in paper_, and every later text-paper step acts on that stored paper, so it must run
 * first. Picture steps act on the last entry of the main controller's picture list instead. Both
 * placements keep the asked rectangle unless no screen shows enough of it, and then move it onto
 * the nearest screen.
 */
#include "command_target.h"

#include "desktop_rules.h"
#include "screen_watch.h"

#include "tfrmcol.h"
#include "tfrmmain.h"
#include "tfrmpaper.h"
#include "tfrmpict.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QRandomGenerator>
#include <QScreen>
#include <QTextEdit>

QString CommandTarget::clipboard_text() {
    const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
    return clipboard && clipboard->hasText() ? clipboard->text() : QString();
}

int CommandTarget::random_below(int bound) {
    return QRandomGenerator::global()->bounded(bound);
}

void CommandTarget::create_text_paper() {
    paper_ = main_.create_text_paper();
}

void CommandTarget::set_text(const QString& text) {
    paper_->set_plain_text(text);
}

void CommandTarget::make_stay_on_top() {
    // The window state is cleared and pending events run before stay_on_top() is read, so the
    // check sees the paper after that change.
    paper_->setWindowState(Qt::WindowNoState);
    QCoreApplication::processEvents();
    // "t" asks for a paper on top, however often it is given.
    if (!paper_->stay_on_top())
        paper_->btn_upClick();
}

void CommandTarget::toggle_scroll_bars() {
    paper_->ShowScrollBar1Click();
}

void CommandTarget::toggle_lock() {
    paper_->btn_lockClick();
}

void CommandTarget::place(const command::Place& place) {
    // A missing top, width or height falls back to the current geometry: a 300 x 150 paper at
    // (100, 200) given only left 10 asks for (10, 200) at 300 x 150, and a width of 5000 on a
    // 3840-wide virtual desktop becomes 3840.
    const QRect now = paper_->geometry();
    // As for a paper loaded from its file: no larger than the desktop.
    const QSize size = QSize(place.width.value_or(now.width()), place.height.value_or(now.height()))
                           .boundedTo(paper_->screen()->virtualSize());
    const QRect asked(QPoint(place.left, place.top.value_or(now.top())), size);
    paper_->place(
        QRect(onscreen_position(asked, desktop_screens()).value_or(asked.topLeft()), size));
}

void CommandTarget::attach_script(const command::Script& script) {
    paper_->set_script_path(script.path);
    if (script.interval)
        paper_->set_script_interval(*script.interval);
    // Runs the script once, as a click on the script button does.
    paper_->btn_scrMouseDown(Qt::LeftButton);
    QCoreApplication::processEvents();
    paper_->btn_scrMouseUp(Qt::LeftButton);
}

void CommandTarget::apply_color_set(int index) {
    paper_->apply_color_set(index);
}

void CommandTarget::set_hue_position(int position) {
    // Retargeted first so that the position acts on this paper rather than on one set earlier.
    hue_picker_.set_target(paper_);
    hue_picker_.set_position(position);
}

void CommandTarget::relayout() {
    paper_->apply_layout(paper_->colors(), paper_->width(), paper_->height());
}

void CommandTarget::show_paper_list() {
    main_.show_paper_list();
}

bool CommandTarget::create_picture_paper(int left, int top, const QString& file, int max_size) {
    main_.new_picture_paper(left, top, file, max_size);
    return true;
}

void CommandTarget::make_picture_stay_on_top() {
    // Needs a non-empty picture list, since last() is read without a check.
    Tfrmpict* picture = main_.picture_list.last();
    if (!picture->stay_on_top())
        picture->stayontop1Click();
}

void CommandTarget::move_picture(const command::Move& move) {
    Tfrmpict* picture = main_.picture_list.last();
    const QRect asked(QPoint(move.left, move.top.value_or(picture->y())), picture->size());
    picture->move(onscreen_position(asked, desktop_screens()).value_or(asked.topLeft()));
}
