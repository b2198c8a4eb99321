#include "timer_duties.h"

#include "paper_expiry.h"

#include "date_time.h"
#include "settings.h"

#include <QDir>

#include <cstdlib>
#include <optional>

namespace {

constexpr qint64 ms_per_second = 1000;
constexpr qint64 ms_per_hour = 3'600'000;
constexpr qint64 backup_start_delay_s = 60;
constexpr qint64 backup_period_h = 24;

// Milliseconds since day zero of a day count; nothing for a count that names
// no date (it may come from a hand-edited settings file).
std::optional<qint64> ms_of_day_count(double days) {
    const auto moment = calendar_moment(days);
    if (!moment)
        return std::nullopt;
    static const QDate day_zero(1899, 12, 30);
    return day_zero.daysTo(moment->date) * ms_per_day + moment->ms_of_day;
}

} // namespace

PaperDuties paper_duties(const PaperTimerValues& paper, double now, qint64 now_ms,
                         bool script_engine_busy) {
    PaperDuties duties;
    if (!paper.visible)
        return duties;
    duties.expire = expiry_due(paper.expire_date, now, paper.expiry_fired, paper.visible);
    // The interval is multiplied in 64 bits: a long interval waits as long as
    // it says instead of wrapping round to a negative one.
    duties.run_script =
        paper.script_interval > 0 && !paper.script_held && !script_engine_busy &&
        now_ms - paper.script_last_run > qint64(paper.script_interval) * ms_per_second;
    return duties;
}

bool backup_due(const Settings& settings, double started_at, double now) {
    if (!settings.ini_usebackup)
        return false;
    const auto now_ms = ms_of_day_count(now);
    const auto started_ms = ms_of_day_count(started_at);
    // Both spans are taken without their sign, as whole units truncated.
    if (!now_ms || !started_ms ||
        std::llabs(*now_ms - *started_ms) / ms_per_second <= backup_start_delay_s)
        return false;
    // A last backup that names no date is as good as none.
    const auto last_ms = ms_of_day_count(settings.last_backup);
    return !last_ms || std::llabs(*now_ms - *last_ms) / ms_per_hour >= backup_period_h;
}

bool autosave_due(const Settings& settings, int autosave_ticks) {
    return settings.ini_useautosave && settings.ini_autosave_min >= 1 &&
           autosave_ticks / 60 >= settings.ini_autosave_min;
}

QString backup_folder(const QString& program_folder, double moment) {
    const QString id = paper_id_of_day_count(moment);
    if (id.isEmpty())
        return {};
    return QDir(program_folder)
        .filePath(QStringLiteral("data_backup/") + id + QStringLiteral("_data"));
}
