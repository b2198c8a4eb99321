/*
 * Reads every setting of ini.ini into a Settings value, and turns one back into the list of
 * entries written at exit. read_settings takes one snapshot and reads each key over the field's
 * default, so a missing key keeps the default, and each integer passes through its IntKey range.
 * settings_entries emits the entries in a fixed order, adding the caption list and the picture
 * lines it is given, with the picture count after those lines. The online password passes through
 * encode_password and decode_password, which share one scramble key.
 */
#include "settings.h"

#include "comma_text.h"
#include "date_time.h"
#include "percent.h"

namespace {

// Both encode_password and decode_password pass this key to scramble_password.
constexpr int password_key = 318;

const QString defaultfont = QStringLiteral("defaultfont");
const QString setting = QStringLiteral("setting");
const QString lastscripts = QStringLiteral("lastscripts");
const QString globalsetting = QStringLiteral("globalsetting");
const QString pict = QStringLiteral("pict");

QString script_key(int n) {
    return QStringLiteral("script%1").arg(n);
}

QString flag(bool value) {
    // Settings booleans are written as 1 and 0, unlike the -1 used by the picture entry fields.
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

QString encode_password(const QByteArray& password) {
    // Scrambles first and percent-encodes after; decode_password takes the two steps in the
    // reverse order.
    return QString::fromLatin1(percent_encode(scramble_password(password, password_key)));
}

QByteArray decode_password(const QByteArray& stored) {
    return scramble_password(percent_decode(stored), password_key);
}

Settings read_settings(const ProfileFile& settings_file) {
    // One read of the file for all keys.
    const ProfileSnapshot file = settings_file.snapshot();
    Settings s;
    // The field's current value is the default passed to the file. With Outside::nearest an
    // out-of-range value is clamped, so hotkey 300 becomes 255. With key_default it is dropped and
    // the field keeps its value, so a font size of 5000 leaves 8.
    auto read_int = [&](const IntKey& key, int& field) {
        const int value = file.read_int(QLatin1String(key.section), QLatin1String(key.key), field);
        field = key.outside == IntKey::Outside::nearest ? bounded(value, key.range)
                                                        : within_or(value, key.range, field);
    };
    auto read_bool = [&](const QString& section, const char* key, bool& field) {
        field = file.read_bool(section, QLatin1String(key), field);
    };
    auto read_string = [&](const QString& section, const char* key, QString& field) {
        field = file.read_string(section, QLatin1String(key), field);
    };

    read_string(defaultfont, "face", s.default_font.face);
    read_int(int_key::font_size, s.default_font.size);
    read_int(int_key::font_color, s.default_font.color);

    s.zorder = read_comma_text(file.read_string(setting, QStringLiteral("zorder")));
    read_int(int_key::hotkey, s.hotkey);
    read_int(int_key::hotkey_shift, s.hotkey_shift);
    read_int(int_key::hotkey_action, s.hotkey_action);
    read_bool(setting, "snap", s.snap);
    read_bool(setting, "useMultiActive", s.useMultiActive);
    read_int(int_key::scripterror, s.scripterror);
    read_int(int_key::defaultpicturesize, s.defaultpicturesize);
    read_int(int_key::default_paperwidth, s.default_paperwidth);
    read_int(int_key::default_paperheight, s.default_paperheight);
    read_int(int_key::paper_bar_height, s.paper_bar_height);
    read_int(int_key::scripttimeout, s.scripttimeout);

    // Each of the ten slots is read and empty ones are skipped, so later entries move up: with
    // script0 and script2 set and script1 empty, the list has two items.
    for (int n = 0; n < max_recent_scripts; ++n) {
        const QString path = file.read_string(lastscripts, script_key(n));
        if (!path.isEmpty())
            s.recent_scripts.append(path);
    }

    read_bool(globalsetting, "ini_confirmremove", s.ini_confirmremove);
    read_bool(globalsetting, "ini_horizscrollbar", s.ini_horizscrollbar);
    read_int(int_key::ini_posnewx, s.ini_posnewx);
    read_int(int_key::ini_posnewy, s.ini_posnewy);
    read_bool(globalsetting, "ini_useautosave", s.ini_useautosave);
    read_int(int_key::ini_autosave_min, s.ini_autosave_min);
    read_bool(globalsetting, "ini_usebackup", s.ini_usebackup);
    // Stored as date-time text but held as a day count; settings_entries converts it back with
    // from_day_count.
    s.last_backup =
        read_date_time_text(file.read_string(globalsetting, QStringLiteral("last_backup")));
    read_bool(globalsetting, "ini_dontarrangelockedmemo", s.ini_dontarrangelockedmemo);
    read_int(int_key::ini_defaultpapercolor, s.ini_defaultpapercolor);
    read_bool(globalsetting, "ini_pict_usepin", s.ini_pict_usepin);
    read_bool(globalsetting, "ini_pict_addframe", s.ini_pict_addframe);
    read_string(globalsetting, "ini_online_url", s.ini_online_url);
    read_string(globalsetting, "ini_online_id", s.ini_online_id);
    // Read as raw bytes rather than as a string, since the decoded password is bytes.
    s.ini_online_pass =
        decode_password(file.read_bytes(globalsetting, QStringLiteral("ini_online_pass")));
    read_string(globalsetting, "ini_online_proxy", s.ini_online_proxy);
    read_int(int_key::ini_online_proxyport, s.ini_online_proxyport);
    return s;
}

QList<ProfileFile::Entry> settings_entries(const Settings& s, const QStringList& zorder2,
                                           const QStringList& picture_entries) {
    QList<ProfileFile::Entry> entries;
    auto put = [&](const QString& section, const QString& key, const QString& value) {
        entries.append({section, key, value});
    };
    auto put_int = [&](const IntKey& key, int value) {
        put(QLatin1String(key.section), QLatin1String(key.key), QString::number(value));
    };
    auto put_bool = [&](const QString& section, const char* key, bool value) {
        put(section, QLatin1String(key), flag(value));
    };

    put(defaultfont, QStringLiteral("face"), s.default_font.face);
    put_int(int_key::font_size, s.default_font.size);
    put_int(int_key::font_color, s.default_font.color);

    put(setting, QStringLiteral("zorder"), write_comma_text(s.zorder));
    put(setting, QStringLiteral("zorder2"), write_comma_text(zorder2));
    put_int(int_key::hotkey, s.hotkey);
    put_int(int_key::hotkey_shift, s.hotkey_shift);
    put_int(int_key::hotkey_action, s.hotkey_action);

    // The numbered lines precede the count, and the count equals the number of lines written, so
    // stored_picture_entries reads back exactly these lines.
    for (int n = 0; n < picture_entries.size(); ++n)
        put(pict, QString::number(n), picture_entries[n]);
    put_int(int_key::picture_count, static_cast<int>(picture_entries.size()));

    put_int(int_key::scripterror, s.scripterror);
    put_int(int_key::defaultpicturesize, s.defaultpicturesize);
    put_bool(setting, "snap", s.snap);
    put_bool(setting, "useMultiActive", s.useMultiActive);
    put_int(int_key::default_paperwidth, s.default_paperwidth);
    put_int(int_key::default_paperheight, s.default_paperheight);
    put_int(int_key::paper_bar_height, s.paper_bar_height);
    put_int(int_key::scripttimeout, s.scripttimeout);

    // At most ten scripts are written, numbered from 0 with no gaps, even when the list holds
    // more.
    for (int n = 0; n < qMin(max_recent_scripts, static_cast<int>(s.recent_scripts.size())); ++n)
        put(lastscripts, script_key(n), s.recent_scripts[n]);

    put_bool(globalsetting, "ini_confirmremove", s.ini_confirmremove);
    put_bool(globalsetting, "ini_horizscrollbar", s.ini_horizscrollbar);
    put_int(int_key::ini_posnewx, s.ini_posnewx);
    put_int(int_key::ini_posnewy, s.ini_posnewy);
    put_int(int_key::ini_defaultpapercolor, s.ini_defaultpapercolor);
    put_bool(globalsetting, "ini_useautosave", s.ini_useautosave);
    put_int(int_key::ini_autosave_min, s.ini_autosave_min);
    put_bool(globalsetting, "ini_usebackup", s.ini_usebackup);
    put(globalsetting, QStringLiteral("last_backup"),
        date_time_text(from_day_count(s.last_backup)));
    put_bool(globalsetting, "ini_pict_usepin", s.ini_pict_usepin);
    put_bool(globalsetting, "ini_pict_addframe", s.ini_pict_addframe);
    put_bool(globalsetting, "ini_dontarrangelockedmemo", s.ini_dontarrangelockedmemo);
    put(globalsetting, QStringLiteral("ini_online_url"), s.ini_online_url);
    put(globalsetting, QStringLiteral("ini_online_id"), s.ini_online_id);
    // Stored in encoded form; read_settings turns it back with decode_password.
    put(globalsetting, QStringLiteral("ini_online_pass"), encode_password(s.ini_online_pass));
    put(globalsetting, QStringLiteral("ini_online_proxy"), s.ini_online_proxy);
    put_int(int_key::ini_online_proxyport, s.ini_online_proxyport);
    return entries;
}
