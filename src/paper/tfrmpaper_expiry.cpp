// The text paper's expiry: its dialog and the action that fires.
#include "tfrmpaper.h"

#include "compositing.h"
#include "date_time.h"
#include "exp_pages.h"
#include "paper_expiry.h"
#include "paper_host.h"
#include "tfrmexp.h"
#include "title_button.h"

#include <QGuiApplication>

void Tfrmpaper::btn_expMouseDown() {
    Tfrmexp dialog(Tfrmexp::expire_date, this);
    dialog.fill_expiry_page(
        expiry_page_values(record_.expire_date, record_.expire_action, host_.clock().now()));
    if (dialog.exec() == Tfrmexp::ok) {
        const ExpiryPageValues page = dialog.expiry_page();
        const Expiry expiry =
            expiry_from_dialog(record_.created, to_day_count(page.picker), page.action);
        record_.expire_date = expiry.date;
        record_.expire_action = expiry.action;
        Q_EMIT changed();
    }
    // Whatever the outcome, the paper is itself again and can expire anew.
    btn_exp->setChecked(record_.expire_date != 0);
    show_opacity(1.0);
    expiry_fired_ = false;
}

void Tfrmpaper::expire() {
    expiry_fired_ = true;
    const ExpiryEffect effect = expiry_effect(record_.expire_action, stay_on_top(), rolled());
    show_opacity(effect.opacity);
    if (effect.make_topmost)
        btn_upClick();
    if (effect.unroll)
        Image1DblClick();
}

void Tfrmpaper::show_opacity(double opacity) {
    opacity_ = opacity;
    // Without a compositing manager the window's opacity changes nothing on
    // the screen: the paper's own colours fade instead.
    const bool blended = opacity < 1.0 && !compositing_manager_running();
    setWindowOpacity(blended ? 1.0 : opacity);
    if (blended || colors_blended_) {
        colors_blended_ = blended;
        apply_layout(record_.colors, width(), height());
    }
}

PaperColors Tfrmpaper::shown_colors() const {
    if (!colors_blended_)
        return record_.colors;
    const QColor desktop = QGuiApplication::palette().color(QPalette::Window);
    return blended_colors(record_.colors, from_qcolor(desktop), opacity_);
}
