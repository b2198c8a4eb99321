#include "paper_header.h"

#include "comma_text.h"
#include "date_time.h"
#include "numbers.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPaperHeader, "quillomatic.paper")

namespace {

constexpr qsizetype required_fields = 14;

QString number(int value) {
    return QString::number(value);
}

// Colours are written as the signed integers of their 32 bits.
QString color(quint32 value) {
    return QString::number(static_cast<qint32>(value));
}

// The header must stay one paragraph of the file: a line break inside the
// title or the script path would cut it in two and the paper would no longer
// read. Line breaks become spaces.
QString one_line(QString text) {
    for (QChar line_break : {QChar(u'\r'), QChar(u'\n'), QChar(QChar::LineSeparator),
                             QChar(QChar::ParagraphSeparator)})
        text.replace(line_break, u' ');
    return text;
}

struct Range {
    const char* name;
    int low;
    int high;
};

// What a paper can meaningfully hold. Sizes stop well before the window
// system's limits (a window of 32767 x 32767 pixels needs gigabytes of
// memory); positions stay inside the window system's coordinates; an interval
// of seconds stays countable in milliseconds.
constexpr Range width_range{"width", 1, max_paper_extent};
constexpr Range height_range{"height", 1, max_paper_extent};
constexpr Range left_range{"left", -max_paper_position, max_paper_position};
constexpr Range top_range{"top", -max_paper_position, max_paper_position};
constexpr Range interval_range{"script interval", 0, max_script_interval};
constexpr Range rolled_range{"rolled height", 0, max_paper_extent};

// An integer field, its fallback when it is no integer, bounded to its range.
// Bounding is logged: the file keeps its value until the paper is saved.
int read_bounded(const QString& field, int fallback, const Range& range) {
    const int value = read_int(field, fallback);
    const int bounded = qBound(range.low, value, range.high);
    if (bounded != value)
        qCWarning(lcPaperHeader, "%s %d of a paper read as %d", range.name, value, bounded);
    return bounded;
}

// One of the choices first..last; anything else is the first choice.
int read_choice(const QString& field, int first, int last) {
    const int value = read_int(field, first);
    return value >= first && value <= last ? value : first;
}

quint32 read_color(const QString& field, quint32 fallback) {
    return static_cast<quint32>(read_int(field, static_cast<qint32>(fallback)));
}
QString flag(bool value) {
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

QString build_header_line(const PaperRecord& r) {
    const QStringList fixed = {
        number(r.width),
        number(r.height),
        number(r.left),
        number(r.top),
        flag(r.locked),
        flag(r.stay_on_top),
        flag(r.visible),
        format_real8(r.created),
        format_real8(r.expire_date),
        color(r.colors.paper_color),
        color(r.colors.bar_color),
        color(r.colors.font_color),
        color(r.colors.title_color),
        color(r.colors.edge_color),
        QStringLiteral("0"),
        flag(r.scroll_bars),
        number(r.script_interval),
    };
    return fixed.join(u',') + u',' + write_comma_text({one_line(r.script_path)}) + u',' +
           number(r.rolled_height) + u',' + write_comma_text({one_line(r.title)}) + u',' +
           number(r.script_output) + u',' + number(r.expire_action);
}

std::optional<PaperRecord> read_header_line(const QString& line) {
    const QStringList f = read_comma_text(line);
    const qsizetype n = f.size();
    if (n < required_fields)
        return std::nullopt;

    const auto locked = parse_flag(f[4]);
    const auto stay_on_top = parse_flag(f[5]);
    const auto visible = parse_flag(f[6]);
    const auto created = parse_real(f[7]);
    const auto expire_date = parse_real(f[8]);
    const auto scroll_bars = n > 15 ? parse_flag(f[15]) : std::optional<bool>(false);
    if (!locked || !stay_on_top || !visible || !created || !expire_date || !scroll_bars)
        return std::nullopt;
    // The creation moment names the file; one that names no moment cannot be
    // saved back to where it came from.
    if (paper_id_of_day_count(*created).isEmpty())
        return std::nullopt;

    PaperRecord r;
    r.width = read_bounded(f[0], 160, width_range);
    r.height = read_bounded(f[1], 80, height_range);
    r.left = read_bounded(f[2], 100, left_range);
    r.top = read_bounded(f[3], 100, top_range);
    r.locked = *locked;
    r.stay_on_top = *stay_on_top;
    r.visible = *visible;
    r.created = *created;
    r.expire_date = *expire_date;
    PaperColors& c = r.colors;
    c.paper_color = read_color(f[9], c.paper_color);
    c.bar_color = read_color(f[10], c.bar_color);
    c.font_color = read_color(f[11], c.font_color);
    c.title_color = read_color(f[12], c.title_color);
    c.edge_color = read_color(f[13], c.edge_color);
    r.scroll_bars = *scroll_bars;
    if (n > 16)
        r.script_interval = read_bounded(f[16], 0, interval_range);
    if (n > 17)
        r.script_path = f[17];
    if (n > 18)
        r.rolled_height = read_bounded(f[18], 0, rolled_range);
    if (n > 19)
        r.title = f[19];
    if (n > 20)
        r.script_output = read_choice(f[20], PaperRecord::to_memo_text, PaperRecord::to_log_file);
    if (n > 21)
        r.expire_action = read_choice(f[21], PaperRecord::fade_out, PaperRecord::bring_to_front);
    return r;
}
