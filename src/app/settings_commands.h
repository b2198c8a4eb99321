#pragma once

class GlobalHotkey;
struct DefaultFont;
struct Settings;
class QWidget;

// The tray menu's commands that change settings through a dialog. Each
// returns whether the user confirmed.

// "Default font ...": the font dialog on the current default font.
bool choose_default_font(QWidget* owner, DefaultFont& font);

// "Global Setting ..." and "Online setting ...": the settings dialog's
// "GLOBAL" page, read back into the settings on OK.
bool edit_global_settings(QWidget* owner, Settings& settings);

// "Set Hotkey ...": the settings dialog's "Hotkey" page. The hot key is
// released while the dialog is open, registered anew on OK and given back
// on cancel.
void set_hotkey(QWidget* owner, Settings& settings, GlobalHotkey& hotkey);

// "Enabled at Startup ...": asks, then removes the autostart entry when there
// is one, or makes one.
void toggle_autostart();
