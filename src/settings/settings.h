#pragma once

#include "numbers.h"
#include "profile_file.h"

#include <QStringList>

#include <limits>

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
    // Seconds a script may run before it is stopped.
    int scripttimeout = 30;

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

// Integer values read from the file are brought into these ranges: a
// hand-edited or foreign file may hold any 32-bit number, and taken as it is a
// position or size would overflow the arithmetic done with it, or ask for a
// window or font no screen can show. Shared by the settings and the picture
// entries.
namespace ini_range {
// Window coordinates of X11 are 16-bit.
inline constexpr IntRange position{-32768, 32767};
inline constexpr IntRange colour{0, 0xFFFFFF};
// Points; a larger letter would not fit on a screen.
inline constexpr IntRange font_size{1, 1000};
// The picture sizes the settings dialog lets a user set: at most 2000, and a
// size below 50 is raised to 50.
inline constexpr IntRange picture_size{50, 2000};
// Numbers carried along unchanged, or whose every value means something
// (a colour set index outside the five sets keeps the new-paper colours).
inline constexpr IntRange any{std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
} // namespace ini_range

struct IntKey {
    // What a value outside the range becomes.
    enum class Outside { nearest, key_default };
    const char* section;
    const char* key;
    IntRange range;
    Outside outside = Outside::nearest;
};

// Every integer key of the settings with its range.
namespace int_key {
// A size no font has says nothing about the size wanted: the default serves.
inline constexpr IntKey font_size{"defaultfont", "size", ini_range::font_size,
                                  IntKey::Outside::key_default};
inline constexpr IntKey font_color{"defaultfont", "color", ini_range::colour};
// A virtual-key code is one byte; the modifiers are three bits. An action
// other than the two known ones does nothing, so it is kept as it is.
inline constexpr IntKey hotkey{"setting", "hotkey", {0, 255}};
inline constexpr IntKey hotkey_shift{"setting", "hotkey_shift", {0, 7}};
inline constexpr IntKey hotkey_action{"setting", "hotkey_action", ini_range::any};
inline constexpr IntKey scripterror{"setting", "scripterror", ini_range::any};
inline constexpr IntKey defaultpicturesize{"setting", "defaultpicturesize",
                                           ini_range::picture_size};
// No smaller than a paper can be made with the mouse (100 wide, a 15-pixel
// title bar and 15 pixels of text), no larger than a window the graphics
// stack can hold.
inline constexpr IntKey default_paperwidth{"setting", "default_paperwidth", {100, 16384}};
inline constexpr IntKey default_paperheight{"setting", "default_paperheight", {30, 16384}};
// The title bar heights the settings dialog offers.
inline constexpr IntKey paper_bar_height{"setting", "paper_bar_height", {15, 30}};
// A second to an hour.
inline constexpr IntKey scripttimeout{"setting", "scripttimeout", {1, 3600}};
inline constexpr IntKey ini_posnewx{"globalsetting", "self.ini_posnewx", ini_range::position};
inline constexpr IntKey ini_posnewy{"globalsetting", "self.ini_posnewy", ini_range::position};
// Minutes; 0 (and any smaller number) turns the autosave off.
inline constexpr IntKey ini_autosave_min{"globalsetting", "ini_autosave_min", {0, 65535}};
inline constexpr IntKey ini_defaultpapercolor{"globalsetting", "ini_defaultpapercolor",
                                              ini_range::any};
inline constexpr IntKey ini_online_proxyport{"globalsetting", "ini_online_proxyport", {0, 65535}};
inline constexpr IntKey picture_count{"pict", "count", {0, ini_range::any.max}};
} // namespace int_key

constexpr int max_recent_scripts = 10;

Settings read_settings(const ProfileFile& file);

// The keys written at exit, in writing order. zorder2 holds the window
// captions, picture_entries one comma text per visible picture paper.
QList<ProfileFile::Entry> settings_entries(const Settings& settings, const QStringList& zorder2,
                                           const QStringList& picture_entries);

// The stored form of the online password and back.
QString encode_password(const QByteArray& password);
QByteArray decode_password(const QByteArray& stored);
