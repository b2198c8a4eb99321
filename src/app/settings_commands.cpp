/*
 * Runs the tray menu's setting dialogs and writes what the user confirms into the caller's
 * settings. The hotkey command also registers the new combination with GlobalHotkey. Cancelling a
 * dialog leaves the settings as they were.
 */
#include "settings_commands.h"

#include "autostart.h"
#include "exp_pages.h"
#include "font_choice.h"
#include "global_hotkey.h"
#include "message_box.h"
#include "settings.h"
#include "tfrmexp.h"

bool choose_default_font(QWidget* owner, DefaultFont& font) {
    QFont current(font.face);
    // A size below 1 is raised to 1, both for the dialog and for what is stored back, so a stored
    // 0 opens the dialog at 1 point.
    current.setPointSize(qMax(1, font.size));
    const auto chosen = ask_for_font(current, owner);
    if (!chosen)
        return false;
    font.face = chosen->family();
    font.size = qMax(1, chosen->pointSize());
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

void set_hotkey(QWidget* owner, Settings& settings, GlobalHotkey& hotkey) {
    Tfrmexp dialog(Tfrmexp::hotkey, owner);
    dialog.fill_hotkey_page(hotkey_page_values(settings));
    // A hotkey of 0 means none is registered, so only a nonzero one is released; the cancel branch
    // below takes it back under the same test.
    if (settings.hotkey != 0)
        hotkey.unregister_hotkey();
    if (dialog.exec() != Tfrmexp::ok) {
        if (settings.hotkey != 0)
            hotkey.register_hotkey(settings.hotkey, settings.hotkey_shift);
        return;
    }
    read_hotkey_page(dialog.hotkey_page(), settings);
    // The chosen values stay set either way, so the next start tries again.
    if (settings.hotkey != 0 && !hotkey.register_hotkey(settings.hotkey, settings.hotkey_shift))
        MessageBoxes::show(owner, QMessageBox::Warning, QStringLiteral("Error"),
                           QStringLiteral("Error : Failed to register hotkey"));
}

void toggle_autostart() {
    const auto ask = [](const QString& question) {
        return MessageBoxes::show(nullptr, QMessageBox::Question, QStringLiteral("Quillomatic"),
                                  question, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
    // The question asked depends on whether an autostart entry exists now; answering No leaves
    // things as they are.
    if (autostart_exists()) {
        if (ask(QStringLiteral("Are you sure you want to DISABLE auto-running at Startup?")))
            remove_autostart();
    } else if (ask(QStringLiteral("Are you sure you want Quillomatic to start when you log in?"))) {
        create_autostart();
    }
}
