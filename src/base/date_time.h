#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// Moments are stored as day counts: days since 1899-12-30 00:00 local time,
// the fraction being the time of day. Papers are named after the millisecond
// of their creation moment, so the conversions here decide file names.

constexpr qint64 ms_per_day = 86'400'000;

double to_day_count(const QDateTime& moment);

// The local moment of a day count, milliseconds rounded to the nearest one (a
// fraction that rounds up to a whole day carries into the next day). Returns
// an invalid QDateTime for values that are not finite or lie outside the
// years 1 to 9999.
QDateTime from_day_count(double days);

// "yyyymmddhhnnsszzz": the 17-digit paper id. Empty for an invalid moment.
QString paper_id(const QDateTime& moment);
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
