#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

struct Settings;

// What the pages of the settings dialog show and give back, as plain values:
// the callers fill a page from these and read them back after OK, and the
// rules that turn settings into page values and back are tested without a
// window.

// Page "expire date".
struct ExpiryPageValues {
    QDate calendar_date;
    QDateTime picker; // the full expiry moment
    int action = 0;   // 0 "Fade out", 1 "Bring to Front"
};

// The page for a paper's expiry (a day count, 0 for none): without an expiry
// the calendar shows today and the picker the current time.
ExpiryPageValues expiry_page_values(double expire_date, int expire_action, const QDateTime& now);

// Page "Script settings".
struct ScriptPageValues {
    QStringList recent_scripts; // the list's items; not read back
    QString path;
    int interval = 0;
    int output = 0; // the checked error route 0 … 2; -1 when none is checked
};

// Page "Max pict size".
struct MaxPictPageValues {
    int max_size = 0;
    bool as_default = false;
};

// Page "Hotkey".
struct HotkeyPageValues {
    QString key_text; // the virtual-key code in decimal
    bool alt = false;
    bool ctrl = false;
    bool shift = false;
    int action = 0; // 0 "Bring to front ALL", 1 "Create New Paper"
};

HotkeyPageValues hotkey_page_values(const Settings& settings);

// Takes the page into the settings after OK: a key field holding a number
// other than 0 sets the key, its modifiers and the action; 0 or a text that
// is no number turns the hot key off and keeps modifiers and action.
// Registering the key is the caller's.
void read_hotkey_page(const HotkeyPageValues& page, Settings& settings);

// Page "Title".
struct TitlePageValues {
    QString title;
    int bar_height = 15;
};

// The title field of a paper: its title, or its creation moment (a day
// count) as "[yy.mm.dd hh:nn]" when it has none.
QString title_page_text(const QString& title, double created);

// Page "GLOBAL": one field per control.
struct GlobalPageValues {
    bool confirmremove = false;
    QString posnewx;
    QString posnewy;
    bool horizscrollbar = false;
    int default_color = -1; // the selected entry of the colour list; -1 for none
    bool useautosave = false;
    int autosave_min = 1;
    bool usebackup = false;
    bool dontarrangelockedmemo = false;
    bool pict_usepin = false;
    bool pict_addframe = false;
    QString online_server;
    QString online_id;
    QString online_pass; // the password's bytes shown as UTF-8
    QString online_proxy;
    QString online_proxyport;
};

GlobalPageValues global_page_values(const Settings& settings);

// Takes every control back into its setting after OK. Restarting the
// autosave interval is the caller's.
void read_global_page(const GlobalPageValues& page, Settings& settings);

// Page "Synchronization": one check list item.
struct SyncItem {
    QString text;
    bool enabled = true;
    bool checked = false;
};

// Where the script file chooser opens: the folder of the file the path names
// when it exists (a relative path is taken from the program folder), else
// the program folder.
QString script_start_folder(const QString& path_text, const QString& program_folder);

// The script help file: the one the user keeps in the program folder when it
// is there, else the script reference that comes with the program.
QString script_help_file(const QString& program_folder, const QString& shared_folder);

// The online server the settings start with, and the one "default" puts back.
QString default_online_server();

// A page of the online server the user typed: its address followed by the
// path, as the exchange adds its request paths. The default server's page
// when the typed address is no http or https address.
QUrl online_page(const QString& server, const QString& path);
