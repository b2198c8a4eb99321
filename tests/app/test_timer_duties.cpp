/*
 * Tests the timer's pure decision functions. paper_duties decides whether one paper's expiry fires
 * and whether its repeat script runs. backup_due and autosave_due decide from Settings and elapsed
 * time, and backup_folder names a backup folder. Every case runs at one fixed moment, given as a
 * day count for the day-based functions and as milliseconds for script runs, so no real clock
 * takes part. The row tables fix where each threshold lies, and that each comparison is strict.
 */
#include "date_time.h"
#include "settings.h"
#include "timer_duties.h"

#include <QTest>

#include <limits>

// Lets PaperTimerValues be used as a QTest data column.
Q_DECLARE_METATYPE(PaperTimerValues)

namespace {

// 2025-12-12 10:00 as a day count, and the same moment in milliseconds.
constexpr double day = 46003;
constexpr double ten_o_clock = day + 10.0 / 24;
// Whole days times ms_per_day plus ten hours of 3,600,000 ms each, the same moment as ten_o_clock.
constexpr qint64 ten_o_clock_ms = qint64(day) * ms_per_day + 10 * 3'600'000;

// Converts seconds to a fraction of a day: seconds(1) is 1/86400, so ten_o_clock - seconds(1) is
// one second before the test moment.
double seconds(double s) {
    return s / 86400;
}

} // namespace

class TestTimerDuties : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void paper_duties_data();
    void paper_duties();
    void backup_due_data();
    void backup_due();
    void autosave_due_data();
    void autosave_due();
    void backup_folder();
};

void TestTimerDuties::paper_duties_data() {
    QTest::addColumn<PaperTimerValues>("paper");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("expire");
    QTest::addColumn<bool>("run_script");

    // An expire_date of 0 means no expiry. A date equal to now does not fire, because only a date
    // strictly before now does.
    const auto expiring = [](double expire_date, bool fired, bool visible = true) {
        PaperTimerValues paper;
        paper.visible = visible;
        paper.expire_date = expire_date;
        paper.expiry_fired = fired;
        return paper;
    };
    QTest::newRow("expiry passed")
        << expiring(ten_o_clock - seconds(1), false) << false << true << false;
    QTest::newRow("expiry exactly now is not yet passed")
        << expiring(ten_o_clock, false) << false << false << false;
    QTest::newRow("expiry in the future")
        << expiring(ten_o_clock + seconds(1), false) << false << false << false;
    QTest::newRow("no expiry") << expiring(0, false) << false << false << false;
    QTest::newRow("fired once already") << expiring(day, true) << false << false << false;
    QTest::newRow("hidden paper does not expire")
        << expiring(day, false, false) << false << false << false;

    // script_last_run is set in milliseconds before the test moment, while the interval is in
    // seconds. An interval of 10 therefore needs more than 10,000 ms: 10,001 runs and 10,000 does
    // not.
    const auto repeating = [](int interval, qint64 ms_since_last_run, bool visible = true) {
        PaperTimerValues paper;
        paper.visible = visible;
        paper.script_interval = interval;
        paper.script_last_run = ten_o_clock_ms - ms_since_last_run;
        return paper;
    };
    QTest::newRow("interval passed") << repeating(10, 10'001) << false << false << true;
    QTest::newRow("interval exactly reached is not yet passed")
        << repeating(10, 10'000) << false << false << false;
    QTest::newRow("engine busy") << repeating(10, 60'000) << true << false << false;
    QTest::newRow("no interval") << repeating(0, 60'000) << false << false << false;
    QTest::newRow("negative interval") << repeating(-5, 60'000) << false << false << false;
    QTest::newRow("hidden paper runs nothing")
        << repeating(10, 60'000, false) << false << false << false;
    PaperTimerValues held = repeating(10, 60'000);
    held.script_held = true;
    QTest::newRow("suspended repeat runs nothing") << held << false << false << false;
    // Half the qint64 range keeps the stored last run, and the elapsed time taken from it, within
    // range while still being far in the past.
    QTest::newRow("loaded paper: last run far in the past")
        << repeating(10, std::numeric_limits<qint64>::max() / 2) << false << false << true;
    // Multiplied in 32 bits this interval would wrap round to a negative one
    // and run at every tick.
    QTest::newRow("interval beyond 32-bit milliseconds waits")
        << repeating(2'147'484, 3'600'000) << false << false << false;
    // 2,147,484 seconds is 2,147,484,000 ms, just above the 2,147,483,647 an int holds, so the
    // elapsed time must exceed that by one millisecond.
    QTest::newRow("interval beyond 32-bit milliseconds passes")
        << repeating(2'147'484, 2'147'484'001) << false << false << true;

    // Checks that one duty does not rule out the other: both flags come back true from one call.
    PaperTimerValues both = expiring(day, false);
    both.script_interval = 1;
    QTest::newRow("both at once") << both << false << true << true;
}

void TestTimerDuties::paper_duties() {
    QFETCH(PaperTimerValues, paper);
    QFETCH(bool, busy);
    QFETCH(bool, expire);
    QFETCH(bool, run_script);
    const PaperDuties duties = ::paper_duties(paper, ten_o_clock, ten_o_clock_ms, busy);
    QCOMPARE(duties.expire, expire);
    QCOMPARE(duties.run_script, run_script);
}

// A first backup is due only after more than 60 whole seconds of running, so 60.999 seconds counts
// as 60 and is not due. A later one is due 24 hours after the last. A last backup a full day or
// more in the future, a date it cannot name, or NaN also makes it due.
void TestTimerDuties::backup_due_data() {
    QTest::addColumn<bool>("use_backup");
    QTest::addColumn<double>("started_at");
    QTest::addColumn<double>("last_backup");
    QTest::addColumn<bool>("due");

    const double long_ago = ten_o_clock - 120 * seconds(1);
    QTest::newRow("never backed up, running for 61 s")
        << true << ten_o_clock - seconds(61) << 0.0 << true;
    QTest::newRow("running for 60.999 s is 60 whole seconds")
        << true << ten_o_clock - seconds(60.999) << 0.0 << false;
    QTest::newRow("running for 60 s") << true << ten_o_clock - seconds(60) << 0.0 << false;
    QTest::newRow("backup turned off") << false << long_ago << 0.0 << false;
    QTest::newRow("last backup 24 h ago") << true << long_ago << ten_o_clock - 1.0 << true;
    QTest::newRow("last backup 23:59:59.999 ago")
        << true << long_ago << ten_o_clock - 1.0 + seconds(0.001) << false;
    QTest::newRow("last backup an hour ago") << true << long_ago << ten_o_clock - 1.0 / 24 << false;
    QTest::newRow("clock set back a day") << true << long_ago << ten_o_clock + 1.0 << true;
    QTest::newRow("clock set back 23 hours")
        << true << long_ago << ten_o_clock + 23.0 / 24 << false;
    QTest::newRow("clock set back before the start")
        << true << ten_o_clock + 1.0 << ten_o_clock + 1.0 + seconds(120) << true;
    QTest::newRow("last backup names no date") << true << long_ago << 1e12 << true;
    QTest::newRow("last backup not a number")
        << true << long_ago << std::numeric_limits<double>::quiet_NaN() << true;
}

void TestTimerDuties::backup_due() {
    QFETCH(bool, use_backup);
    QFETCH(double, started_at);
    QFETCH(double, last_backup);
    QFETCH(bool, due);
    Settings settings;
    settings.ini_usebackup = use_backup;
    settings.last_backup = last_backup;
    QCOMPARE(::backup_due(settings, started_at, ten_o_clock), due);
}

// Ticks count in whole minutes: 359 ticks at 5 minutes is 359 / 60 = 5, so it is due, while 299
// gives 4. A setting of zero or fewer minutes is never due.
void TestTimerDuties::autosave_due_data() {
    QTest::addColumn<bool>("use_autosave");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<bool>("due");
    QTest::newRow("5 min, 300 ticks counted") << true << 5 << 300 << true;
    QTest::newRow("5 min, 299 ticks counted") << true << 5 << 299 << false;
    QTest::newRow("5 min, 359 ticks still 5 whole minutes") << true << 5 << 359 << true;
    QTest::newRow("turned off") << false << 5 << 300 << false;
    QTest::newRow("0 min never") << true << 0 << 1'000'000 << false;
    QTest::newRow("negative minutes never") << true << -1 << 1'000'000 << false;
    QTest::newRow("1 min, 60 ticks") << true << 1 << 60 << true;
}

void TestTimerDuties::autosave_due() {
    QFETCH(bool, use_autosave);
    QFETCH(int, minutes);
    QFETCH(int, ticks);
    QFETCH(bool, due);
    Settings settings;
    settings.ini_useautosave = use_autosave;
    settings.ini_autosave_min = minutes;
    QCOMPARE(::autosave_due(settings, ticks), due);
}

void TestTimerDuties::backup_folder() {
    // The folder sits in data_backup under the given path and is named by a timestamp whose last
    // digits are the seconds and milliseconds, 01 and 234 for 1.234 s past the hour, followed by
    // _data. A day count it cannot name gives an empty string.
    QCOMPARE(::backup_folder("/p", ten_o_clock + seconds(1.234)),
             QString("/p/data_backup/20251212100001234_data"));
    QCOMPARE(::backup_folder("/p", 1e12), QString());
}

// No QApplication is created, since every function tested here works on plain values.
QTEST_APPLESS_MAIN(TestTimerDuties)
#include "test_timer_duties.moc"
