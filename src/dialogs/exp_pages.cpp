/*
 * Converts between stored settings (or a paper's expiry and title) and the plain values the
 * settings dialog's pages show, in both directions, along with small helpers for the script and
 * online pages. Typed numbers are parsed from text and bounded by the range of the matching
 * int_key, so a page can never put an out-of-range value into Settings. Read-back functions leave
 * a setting untouched when its control holds no choice: for example, colour -1, an unchanged
 * password, or hot key 0 for the modifiers. No function keeps state; only the script helpers look
 * at the file system.
 */
#include "exp_pages.h"

#include "date_time.h"
#include "paper_colors.h"
#include "settings.h"

#include <QDir>
#include <QFileInfo>

namespace {

// A number the user typed, 0 when it is none, brought into the range.
int typed_int(const QString& text, IntRange range) {
    // Trimming lets " 8080 " parse as 8080. Any text that parse_int rejects, such as "abc" or an
    // empty field, counts as 0 and is then bounded like any other number.
    return bounded(parse_int(text.trimmed()).value_or(0), range);
}

} // namespace

ExpiryPageValues expiry_page_values(double expire_date, int expire_action, const QDateTime& now) {
    // A day count of 0 means no expiry. A count that from_day_count cannot turn into a valid
    // moment also falls back to now. The calendar and the picker are taken from the same moment,
    // so they always agree on the date.
    QDateTime moment = expire_date != 0 ? from_day_count(expire_date) : QDateTime();
    if (!moment.isValid())
        moment = now;
    return {moment.date(), moment, expire_action};
}

HotkeyPageValues hotkey_page_values(const Settings& settings) {
    // hotkey_shift is a bit mask: 1 Alt, 2 Ctrl, 4 Shift. For example, 6 checks Ctrl and Shift.
    // read_hotkey_page builds the mask back with the same bits.
    return {QString::number(settings.hotkey), (settings.hotkey_shift & 1) != 0,
            (settings.hotkey_shift & 2) != 0, (settings.hotkey_shift & 4) != 0,
            settings.hotkey_action};
}

void read_hotkey_page(const HotkeyPageValues& page, Settings& settings) {
    const int key = typed_int(page.key_text, int_key::hotkey.range);
    // Only the key is cleared, so the old modifiers and action show again the next time the page
    // is filled.
    if (key == 0) {
        settings.hotkey = 0;
        return;
    }
    settings.hotkey = key;
    // For example, Alt with Shift gives 1 + 4 = 5.
    settings.hotkey_shift = (page.alt ? 1 : 0) + (page.ctrl ? 2 : 0) + (page.shift ? 4 : 0);
    settings.hotkey_action = page.action;
}

QString title_page_text(const QString& title, double created) {
    if (!title.isEmpty())
        return title;
    return format_date_time(QStringLiteral("[yy.mm.dd hh:nn]"), from_day_count(created));
}

GlobalPageValues global_page_values(const Settings& s) {
    // An index outside paper_color_sets becomes -1, so the colour list selects no entry rather
    // than a wrong one.
    const bool color_listed =
        s.ini_defaultpapercolor >= 0 && s.ini_defaultpapercolor < int(paper_color_sets.size());
    return {
        s.ini_confirmremove,
        QString::number(s.ini_posnewx),
        QString::number(s.ini_posnewy),
        s.ini_horizscrollbar,
        color_listed ? s.ini_defaultpapercolor : -1,
        s.ini_useautosave,
        s.ini_autosave_min,
        s.ini_usebackup,
        s.ini_dontarrangelockedmemo,
        s.ini_pict_usepin,
        s.ini_pict_addframe,
        s.ini_online_url,
        s.ini_online_id,
        QString::fromUtf8(s.ini_online_pass),
        s.ini_online_proxy,
        QString::number(s.ini_online_proxyport),
    };
}

void read_global_page(const GlobalPageValues& page, Settings& s) {
    s.ini_confirmremove = page.confirmremove;
    s.ini_posnewx = typed_int(page.posnewx, int_key::ini_posnewx.range);
    s.ini_posnewy = typed_int(page.posnewy, int_key::ini_posnewy.range);
    s.ini_horizscrollbar = page.horizscrollbar;
    // With no entry selected, the stored colour is kept, even one that lies outside the list.
    if (page.default_color >= 0)
        s.ini_defaultpapercolor = page.default_color;
    s.ini_useautosave = page.useautosave;
    // The spin box already has its own limits; bounding again keeps the setting inside the key's
    // range whatever those limits are.
    s.ini_autosave_min = bounded(page.autosave_min, int_key::ini_autosave_min.range);
    s.ini_usebackup = page.usebackup;
    s.ini_dontarrangelockedmemo = page.dontarrangelockedmemo;
    s.ini_pict_usepin = page.pict_usepin;
    s.ini_pict_addframe = page.pict_addframe;
    s.ini_online_url = page.online_server;
    s.ini_online_id = page.online_id;
    // A stored password need not be UTF-8: its bytes stay as they are unless
    // the user changed the text.
    if (page.online_pass != QString::fromUtf8(s.ini_online_pass))
        s.ini_online_pass = page.online_pass.toUtf8();
    s.ini_online_proxy = page.online_proxy;
    s.ini_online_proxyport = typed_int(page.online_proxyport, int_key::ini_online_proxyport.range);
}

QString script_start_folder(const QString& path_text, const QString& program_folder) {
    // QFileInfo resolves a relative path against the program folder and ignores that folder for an
    // absolute path.
    const QFileInfo file(QDir(program_folder), path_text);
    if (!path_text.isEmpty() && file.isFile())
        return file.absolutePath();
    return program_folder;
}

QString script_help_file(const QString& program_folder, const QString& shared_folder) {
    const QString own =
        QDir(program_folder).filePath(QStringLiteral("Script Help & Sample/dmsref.hlp"));
    // A help file the user placed in the program folder wins over the shipped reference.
    if (QFileInfo(own).isFile())
        return own;
    return QDir(shared_folder).filePath(QStringLiteral("docs/script-reference.html"));
}

QString default_online_server() {
    // A default-constructed Settings supplies the value, so the default server is defined in one
    // place only.
    return Settings{}.ini_online_url;
}

QUrl online_page(const QString& server, const QString& path) {
    const QUrl typed(server.trimmed() + path, QUrl::StrictMode);
    const bool usable =
        typed.isValid() && !typed.host().isEmpty() &&
        (typed.scheme() == QLatin1String("http") || typed.scheme() == QLatin1String("https"));
    return usable ? typed : QUrl(default_online_server() + path);
}
