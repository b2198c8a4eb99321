#include "settings_commands.h"

#include "exp_pages.h"
#include "settings.h"
#include "tfrmexp.h"

#include <QFontDialog>

bool choose_default_font(QWidget* owner, DefaultFont& font) {
    QFont current(font.face);
    current.setPointSize(qMax(1, font.size));
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, current, owner);
    if (!ok)
        return false;
    font.face = chosen.family();
    font.size = qMax(1, chosen.pointSize());
    return true;
}

bool edit_global_settings(QWidget* owner, Settings& settings) {
    Tfrmexp dialog(Tfrmexp::global, owner);
    dialog.fill_global_page(global_page_values(settings));
    if (dialog.exec() != Tfrmexp::ok)
        return false;
    read_global_page(dialog.global_page(), settings);
    return true;
}
