/*
 * Converts a picture paper's settings to and from one comma-separated entry of fifteen fields in a
 * fixed order, and gathers the stored entries from the "pict" settings section. Reading needs only
 * the first five fields. Each later group is read only when the entry is long enough, and
 * otherwise the values from `constructed` stay. Memo line breaks are stored as a two-character
 * marker, so an entry stays on one line.
 */
#include "picture_entry.h"

#include "comma_text.h"
#include "numbers.h"

#include <QMap>

#include <limits>

namespace {

// A backslash followed by the letter n: two characters, not a line break.
const QString line_break_marker = QStringLiteral("\\n");

// The size is stored with its sign on some systems; only its magnitude counts.
int font_size_of(const QString& field) {
    const int size = read_int(field, 12);
    // Example: -16 reads as 16. The lowest int has no positive counterpart, so it becomes the
    // largest int rather than being negated.
    return size == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max()
                                                   : (size < 0 ? -size : size);
}

QString stored_flag(bool value) {
    // true is stored as "-1" and false as "0".
    return value ? QStringLiteral("-1") : QStringLiteral("0");
}

QString escape_line_breaks(QString text) {
    // CR LF is replaced first, so each pair becomes one marker rather than two.
    text.replace(QLatin1String("\r\n"), line_break_marker);
    text.replace(u'\r', line_break_marker);
    text.replace(u'\n', line_break_marker);
    return text;
}

} // namespace

QString build_picture_entry(const PictureEntry& e) {
    return write_comma_text({
        QString::number(e.left),
        QString::number(e.top),
        QString::number(e.max_size),
        stored_flag(e.stay_on_top),
        e.picture_path,
        escape_line_breaks(e.memo_text),
        e.font_face,
        QString::number(e.font_size),
        stored_flag(e.pin),
        QString::number(e.font_color),
        QString::number(e.font_style),
        QString::number(e.pin_color),
        format_real8(e.created),
        QString::number(e.pen_color),
        stored_flag(e.frame),
    });
}

std::optional<PictureEntry> read_picture_entry(const QString& text,
                                               const PictureEntry& constructed) {
    const QStringList f = read_comma_text(text);
    const qsizetype n = f.size();
    // An entry with fewer than five fields has no picture path and gives no entry.
    if (n < 5)
        return std::nullopt;

    PictureEntry e = constructed;
    e.left = read_int(f[0], 100);
    e.top = read_int(f[1], 100);
    e.max_size = read_int(f[2], 200);
    e.stay_on_top = read_flag(f[3], false);
    e.picture_path = f[4];
    if (n > 5)
        e.memo_text = QString(f[5]).replace(line_break_marker, QLatin1String("\r\n"));
    // The face and the size are read only together, once field 7 exists.
    if (n > 7) {
        e.font_face = f[6];
        e.font_size = font_size_of(f[7]);
    }
    if (n > 8)
        e.pin = read_flag(f[8], e.pin);
    if (n > 10) {
        e.font_color = read_int(f[9], 0);
        // Only the four style bits are kept; any other bits are dropped.
        e.font_style = read_int(f[10], 0) & (PictureEntry::bold | PictureEntry::italic |
                                             PictureEntry::underline | PictureEntry::strike_out);
    }
    if (n > 11)
        e.pin_color = read_int(f[11], 0);
    if (n > 12)
        e.created = parse_real(f[12]).value_or(e.created);
    if (n > 13)
        e.pen_color = read_int(f[13], 0);
    if (n > 14)
        e.frame = read_flag(f[14], e.frame);
    return e;
}

QStringList stored_picture_entries(const ProfileSnapshot& file) {
    const QString pict = QStringLiteral("pict");
    const int count = file.read_int(pict, QStringLiteral("count"), 0);
    // One pass over the section's lines rather than one look-up per number,
    // so a count of two billion costs no more than the lines there are.
    QMap<int, QString> entries;
    for (const auto& [key, value] : file.read_section(pict)) {
        const auto number = parse_int(key);
        // A key must be the plain decimal form of a number in [0, count), so "07" or "+3" is
        // rejected because QString::number would not give it back. The first line for each number
        // wins. QMap yields the values in number order and skips gaps.
        if (number && *number >= 0 && *number < count && QString::number(*number) == key &&
            !entries.contains(*number))
            entries.insert(*number, value);
    }
    return entries.values();
}
