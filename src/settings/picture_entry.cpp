/*
 * Converts one picture paper to and from its comma-text line in the "pict" section, and gathers
 * the stored lines of that section. build_picture_entry writes the 15 fields in a fixed order.
 * read_picture_entry reads them back over a constructed paper, bringing numbers into the shared
 * ini ranges and reading only as many fields as the line has. stored_picture_entries uses the
 * section's count key to choose which numbered lines belong.
 */
#include "picture_entry.h"

#include "comma_text.h"
#include "numbers.h"
#include "settings.h"

#include <QMap>

#include <cstdlib>

namespace {

// Stored lines hold no line breaks: this two-character text stands for each break, and reading
// turns every one back into CR LF.
const QString line_break_marker = QStringLiteral("\\n");

constexpr IntRange pin_colors{0, 3};

int read_bounded(const QString& field, int fallback, IntRange range) {
    return bounded(read_int(field, fallback), range);
}

// The size is stored with its sign on some systems; only its magnitude counts.
// A size no font has falls back to the default one.
int font_size_of(const QString& field) {
    constexpr int default_size = 12;
    const int largest = ini_range::font_size.max;
    // A stored -14 passes this check and becomes 14 below. 5000 or -5000 fall outside plus or
    // minus 1000 and give 12, as does 0 after the abs.
    const int size = within_or(read_int(field, default_size), {-largest, largest}, default_size);
    return within_or(std::abs(size), ini_range::font_size, default_size);
}

QString stored_flag(bool value) {
    return value ? QStringLiteral("-1") : QStringLiteral("0");
}

QString escape_line_breaks(QString text) {
    // CR LF is replaced first, so it becomes one marker rather than two.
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
    if (n < 5)
        return std::nullopt;

    PictureEntry e = constructed;
    e.left = read_bounded(f[0], 100, ini_range::position);
    e.top = read_bounded(f[1], 100, ini_range::position);
    e.max_size = read_bounded(f[2], 200, ini_range::picture_size);
    e.stay_on_top = read_flag(f[3], false);
    e.picture_path = f[4];
    if (n > 5)
        e.memo_text = QString(f[5]).replace(line_break_marker, QLatin1String("\r\n"));
    // Each later group is read only when its last field is present. A line of seven fields keeps
    // the constructed face and size, since the two are read as a pair.
    if (n > 7) {
        e.font_face = f[6];
        e.font_size = font_size_of(f[7]);
    }
    if (n > 8)
        e.pin = read_flag(f[8], e.pin);
    if (n > 10) {
        e.font_color = read_bounded(f[9], 0, ini_range::colour);
        // Only the four style bits are kept: a stored 19 (16+2+1) becomes 3, bold and italic.
        e.font_style = read_int(f[10], 0) & (PictureEntry::bold | PictureEntry::italic |
                                             PictureEntry::underline | PictureEntry::strike_out);
    }
    if (n > 11)
        e.pin_color = read_bounded(f[11], 0, pin_colors);
    if (n > 12)
        e.created = parse_real(f[12]).value_or(e.created);
    if (n > 13)
        e.pen_color = read_bounded(f[13], 0, ini_range::colour);
    if (n > 14)
        e.frame = read_flag(f[14], e.frame);
    return e;
}

QStringList stored_picture_entries(const ProfileSnapshot& file) {
    const QString pict = QLatin1String(int_key::picture_count.section);
    const int count = bounded(file.read_int(pict, QLatin1String(int_key::picture_count.key), 0),
                              int_key::picture_count.range);
    // One pass over the section's lines rather than one look-up per number,
    // so a count of two billion costs no more than the lines there are.
    QMap<int, QString> entries;
    for (const auto& [key, value] : file.read_section(pict)) {
        const auto number = parse_int(key);
        // The key must be the number's own text, so "01" or "+1" are skipped, and the first line
        // of a number wins over a duplicate. QMap keeps its keys sorted, so values() returns the
        // lines in numeric order.
        if (number && *number >= 0 && *number < count && QString::number(*number) == key &&
            !entries.contains(*number))
            entries.insert(*number, value);
    }
    return entries.values();
}
