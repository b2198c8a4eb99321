#pragma once

#include "profile_file.h"

#include <QStringList>

// Every setting of ini.ini with its default. Fields carry the names of their
// keys so that a key is easy to find from either side.
struct DefaultFont {
    QString face = QStringLiteral("ＭＳ Ｐゴシック");
    int size = 8;
    int color = 0;
};

struct Settings {
    DefaultFont default_font;

    // section "setting"
    QStringList zorder; // text paper ids, most recently activated first
    int hotkey = 0;
    int hotkey_shift = 0; // 1 Alt, 2 Ctrl, 4 Shift
    int hotkey_action = 0;
    bool snap = false;
    bool useMultiActive = false;
    int scripterror = 0;
    int defaultpicturesize = 200;
    int default_paperwidth = 150;
    int default_paperheight = 60;
    int paper_bar_height = 15;

    // section "lastscripts", most recent first
    QStringList recent_scripts;

    // section "globalsetting"
    bool ini_confirmremove = false;
    bool ini_horizscrollbar = false;
    int ini_posnewx = 120;
    int ini_posnewy = 120;
    bool ini_useautosave = false;
    int ini_autosave_min = 5;
    bool ini_usebackup = false;
    double last_backup = 0; // day count
    bool ini_dontarrangelockedmemo = false;
    int ini_defaultpapercolor = 1;
    bool ini_pict_usepin = true;
    bool ini_pict_addframe = false;
    QString ini_online_url = QStringLiteral("http://localhost:8642/quillomatic2");
    QString ini_online_id;
    // As typed, as bytes: the stored form is scrambled bytes, and a password
    // stored by an older program need not be UTF-8.
    QByteArray ini_online_pass;
    QString ini_online_proxy;
    int ini_online_proxyport = 0;
};

constexpr int max_recent_scripts = 10;

Settings read_settings(const ProfileFile& file);

// The keys written at exit, in writing order. zorder2 holds the window
// captions, picture_entries one comma text per visible picture paper.
QList<ProfileFile::Entry> settings_entries(const Settings& settings, const QStringList& zorder2,
                                           const QStringList& picture_entries);

// The stored form of the online password and back.
QString encode_password(const QByteArray& password);
QByteArray decode_password(const QByteArray& stored);
