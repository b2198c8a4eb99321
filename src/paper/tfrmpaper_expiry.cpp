// The text paper's expiry: its dialog and the action that fires.
#include "tfrmpaper.h"

#include "date_time.h"
#include "exp_pages.h"
#include "paper_expiry.h"
#include "paper_host.h"
#include "tfrmexp.h"
#include "title_button.h"

void Tfrmpaper::btn_expMouseDown() {
    Tfrmexp dialog(Tfrmexp::expire_date, this, stay_on_top());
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
    setWindowOpacity(1.0);
    expiry_fired_ = false;
}

void Tfrmpaper::expire() {
    expiry_fired_ = true;
    const ExpiryEffect effect = expiry_effect(record_.expire_action, stay_on_top(), rolled());
    setWindowOpacity(effect.opacity);
    if (effect.make_topmost)
        btn_upClick();
    if (effect.unroll)
        Image1DblClick();
}
