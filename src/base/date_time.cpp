/*
 * Converts moments between QDateTime, a calendar date with a millisecond of the day, and day
 * counts from 1899-12-30. Paper ids are built from the calendar form, so a local time that
 * daylight saving skips still gets a name. Locale-based text is written with a four-digit year and
 * without a time zone, so that read_date_time_text can parse it with the same formats.
 */
#include "date_time.h"

#include <cmath>

namespace {

const QDate day_zero(1899, 12, 30);

// Day counts of 0001-01-01 and 9999-12-31, the range the program accepts.
constexpr double first_day = -693593.0;
// calendar_moment rejects counts outside first_day and last_day before any date arithmetic.
constexpr double last_day = 2958465.99999999;

QChar first_separator(const QString& format) {
    for (QChar c : format) {
        // The first character that is not a letter, a space or an apostrophe is returned;
        // "dd.MM.yyyy" gives '.', and a format with none gives a null QChar.
        if (!c.isLetter() && c != u' ' && c != u'\'')
            return c;
    }
    return QChar();
}

// Qt's long time formats end in a time zone name, which does not read back.
QString time_format_without_zone(const QLocale& locale) {
    QString format = locale.timeFormat(QLocale::LongFormat);
    QString result;
    bool in_quotes = false;
    for (QChar c : format) {
        // Quoted text is copied as it is, so a 't' inside quotes is kept; only unquoted 't'
        // letters are dropped.
        if (c == u'\'')
            in_quotes = !in_quotes;
        if (!in_quotes && c == u't')
            continue;
        result += c;
    }
    // Trimming removes the space that stood before the dropped zone.
    return result.trimmed();
}

QString date_format_with_full_year(const QLocale& locale) {
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // For example, "dd/MM/yy" becomes "dd/MM/yyyy"; a format that already has "yyyy" is left
    // alone.
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

} // namespace

double to_day_count(const QDateTime& moment) {
    // The day count names the local wall-clock moment, so the moment is converted to local time
    // first.
    const QDateTime local = moment.toLocalTime();
    return to_day_count(CalendarMoment{local.date(), local.time().msecsSinceStartOfDay()});
}

double to_day_count(const CalendarMoment& moment) {
    const auto days = static_cast<double>(day_zero.daysTo(moment.date));
    const double time = static_cast<double>(moment.ms_of_day) / ms_per_day;
    // Before day zero the time of day still counts away from zero: -1.25 is
    // 1899-12-29 06:00.
    return days < 0 ? days - time : days + time;
}

std::optional<CalendarMoment> calendar_moment(double days) {
    if (!std::isfinite(days) || days < first_day || days > last_day)
        return std::nullopt;
    double whole = std::trunc(days);
    // trunc goes toward zero and the fraction is taken without its sign, which mirrors
    // to_day_count. For -1.25, whole is -1 and ms is 21,600,000, giving 1899-12-29 06:00.
    qint64 ms = std::llround(std::fabs(days - whole) * ms_per_day);
    // Rounding can reach a whole day: 0.99999999999 gives 86,400,000 ms, so the moment becomes the
    // next day at 0 ms.
    if (ms >= ms_per_day) {
        ms -= ms_per_day;
        whole += 1;
    }
    return CalendarMoment{day_zero.addDays(static_cast<qint64>(whole)), static_cast<int>(ms)};
}

CalendarMoment next_millisecond(const CalendarMoment& moment) {
    // At the last millisecond of a day, the next one is 0 ms on the following date.
    if (moment.ms_of_day + 1 < ms_per_day)
        return {moment.date, moment.ms_of_day + 1};
    return {moment.date.addDays(1), 0};
}

QDateTime from_day_count(double days) {
    const auto moment = calendar_moment(days);
    if (!moment)
        return {};
    return QDateTime(moment->date, QTime::fromMSecsSinceStartOfDay(moment->ms_of_day));
}

QString paper_id(const QDateTime& moment) {
    if (!moment.isValid())
        return {};
    // 17 digits: 8 for the date, then hours, minutes, seconds and 3 for milliseconds.
    return moment.toString(QStringLiteral("yyyyMMddhhmmsszzz"));
}

QString paper_id(const CalendarMoment& moment) {
    // The same layout, built from the date and milliseconds directly without any time zone.
    return moment.date.toString(QStringLiteral("yyyyMMdd")) +
           QTime::fromMSecsSinceStartOfDay(moment.ms_of_day).toString(QStringLiteral("hhmmsszzz"));
}

QString paper_id_of_day_count(double days) {
    const auto moment = calendar_moment(days);
    return moment ? paper_id(*moment) : QString();
}

qint64 now_ms(const QDateTime& moment) {
    const QDateTime local = moment.toLocalTime();
    // Whole days since day zero times ms_per_day, plus the millisecond of the local day.
    return day_zero.daysTo(local.date()) * ms_per_day + local.time().msecsSinceStartOfDay();
}

DateTimeSeparators system_separators() {
    const QLocale locale = QLocale::system();
    DateTimeSeparators separators;
    // Separators not found in the locale's formats keep the defaults '/' and ':'.
    if (QChar c = first_separator(locale.dateFormat(QLocale::ShortFormat)); !c.isNull())
        separators.date = c;
    if (QChar c = first_separator(locale.timeFormat(QLocale::ShortFormat)); !c.isNull())
        separators.time = c;
    return separators;
}

QString format_date_time(const QString& pattern, const QDateTime& moment,
                         DateTimeSeparators separators) {
    const QDate date = moment.date();
    const QTime time = moment.time();
    auto two = [](int n) { return QString::number(n).rightJustified(2, u'0'); };
    QString out;
    for (qsizetype i = 0; i < pattern.size();) {
        const QStringView rest = QStringView(pattern).sliced(i);
        auto take = [&](const char* token) {
            const qsizetype n = qstrlen(token);
            // Tokens match in either case and are tried longest first, so "yyyy" wins over "yy".
            // "mm" is always the month and "nn" the minutes.
            if (rest.startsWith(QLatin1String(token, n), Qt::CaseInsensitive)) {
                i += n;
                return true;
            }
            return false;
        };
        if (take("yyyy"))
            out += QString::number(date.year()).rightJustified(4, u'0');
        else if (take("yy"))
            out += two(date.year() % 100);
        else if (take("mm"))
            out += two(date.month());
        else if (take("dd"))
            out += two(date.day());
        else if (take("hh"))
            out += two(time.hour());
        else if (take("nn"))
            out += two(time.minute());
        else if (take("ss"))
            out += two(time.second());
        else if (take("zzz"))
            out += QString::number(time.msec()).rightJustified(3, u'0');
        else {
            // Any character that starts no token is copied, except '/' and ':', which become the
            // given separators.
            const QChar c = pattern[i++];
            out += c == u'/' ? separators.date : c == u':' ? separators.time : c;
        }
    }
    return out;
}

QString date_time_text(const QDateTime& moment, const QLocale& locale) {
    QString text = locale.toString(moment.date(), date_format_with_full_year(locale));
    // Text for exactly midnight carries only the date; reading it back falls to the date-only
    // parse below.
    if (moment.time() != QTime(0, 0))
        text += u' ' + locale.toString(moment.time(), time_format_without_zone(locale));
    return text;
}

double read_date_time_text(const QString& text, const QLocale& locale) {
    const QString trimmed = text.trimmed();
    const QString date_format = date_format_with_full_year(locale);
    // The date with the time is tried first, then the date alone; 0.0 is returned when neither
    // parses.
    QDateTime moment =
        locale.toDateTime(trimmed, date_format + u' ' + time_format_without_zone(locale));
    if (!moment.isValid()) {
        const QDate date = locale.toDate(trimmed, date_format);
        if (date.isValid())
            moment = QDateTime(date, QTime(0, 0));
    }
    return moment.isValid() ? to_day_count(moment) : 0.0;
}
