#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

// Moments are stored as day counts: days since 1899-12-30 00:00 local time,
// the fraction being the time of day. Papers are named after the millisecond
// of their creation moment, so the conversions here decide file names.

constexpr qint64 ms_per_day = 86'400'000;

// A day count as the calendar date and millisecond of the day it names, with
// no time zone involved: a local time that daylight saving skips or repeats
// is still the moment it says.
struct CalendarMoment {
    QDate date;
    int ms_of_day = 0;
    bool operator==(const CalendarMoment&) const = default;
};

double to_day_count(const QDateTime& moment);
double to_day_count(const CalendarMoment& moment);

// The calendar moment of a day count, milliseconds rounded to the nearest one
// (a fraction that rounds up to a whole day carries into the next day).
// Nothing for values that are not finite or lie outside the years 1 to 9999.
std::optional<CalendarMoment> calendar_moment(double days);
CalendarMoment next_millisecond(const CalendarMoment& moment);

// The local moment of a day count, as calendar_moment rounds it. Returns an
// invalid QDateTime where calendar_moment gives nothing.
QDateTime from_day_count(double days);

// "yyyymmddhhnnsszzz": the 17-digit paper id. Empty for an invalid moment.
QString paper_id(const QDateTime& moment);
QString paper_id(const CalendarMoment& moment);
QString paper_id_of_day_count(double days);

// Milliseconds since 1899-12-30 00:00 of a local moment.
qint64 now_ms(const QDateTime& moment);

struct DateTimeSeparators {
    QChar date = u'/';
    QChar time = u':';
};

// The separators of the user's locale.
DateTimeSeparators system_separators();

// Formats a moment with the pattern letters the program uses: yyyy, yy, mm,
// dd, hh, nn (minutes), ss, zzz; "/" and ":" become the given separators and
// every other character is copied.
QString format_date_time(const QString& pattern, const QDateTime& moment,
                         DateTimeSeparators separators = system_separators());

// The locale's short date, a space and its long time; the time is left out at
// exactly midnight. The year is always written with four digits so that the
// text reads back without a century guess.
QString date_time_text(const QDateTime& moment, const QLocale& locale = QLocale::system());

// Reads date_time_text back with the same locale; 0 when it does not parse.
double read_date_time_text(const QString& text, const QLocale& locale = QLocale::system());

// A source of "now" for everything that depends on the time of day, so tests
// can set the clock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const { return QDateTime::currentDateTime(); }
    qint64 now_ms() const { return ::now_ms(now()); }
};
