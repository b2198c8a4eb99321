#pragma once

#include <QString>
#include <QtGlobal>

struct Settings;

// What the one-second timer has to do at a tick, decided from values alone so
// that tests can run a day of ticks without waiting for one.

// The values of one text paper the timer looks at.
struct PaperTimerValues {
    bool visible = false;
    double expire_date = 0; // day count; 0 = never
    bool expiry_fired = false;
    int script_interval = 0;    // seconds; 0 = no repeat
    qint64 script_last_run = 0; // milliseconds, on the clock's now_ms scale
    // The repeat is suspended, or no script is to run on its own in this run.
    bool script_held = false;
};

struct PaperDuties {
    bool expire = false;
    bool run_script = false;
    bool operator==(const PaperDuties&) const = default;
};

// The two checks of one paper at a moment given as a day count and as
// milliseconds. A busy script engine runs nothing; the paper's turn comes at a
// later tick.
PaperDuties paper_duties(const PaperTimerValues& paper, double now, qint64 now_ms,
                         bool script_engine_busy);

// The daily backup is due once now is more than 60 whole seconds away from the
// start and at least 24 whole hours away from the last backup, before or after
// either: a clock set back by a day starts one too. Moments are day counts.
bool backup_due(const Settings& settings, double started_at, double now);

// The autosave is due when its counter of ticks has reached the period in
// minutes (counted before the tick raises it); a period below one minute never
// saves.
bool autosave_due(const Settings& settings, int autosave_ticks);

// Where the backup made at a moment goes: "data_backup/<yyyymmddhhnnsszzz>_data"
// in the program folder. Empty for a moment that names no date.
QString backup_folder(const QString& program_folder, double moment);
