/*
 * Drives MainTimer one tick at a time against a fake clock and a fake host, and checks when it
 * autosaves, backs up the data folder, fires paper expiry and runs repeat scripts. FakeHost writes
 * every call the timer makes into a string list, so most tests compare that list. FakeClock
 * returns a fixed moment, and tick moves it on one second before each Timer1Timer call. init
 * rebuilds the clock, host, settings and a timer over them for every test; tests then change
 * settings or papers and expect the timer to see the change. The last tests build the full
 * Tfrmmain to check its timer wiring, its file writes and its settings dialog.
 */
#include "date_time.h"
#include "main_timer.h"
#include "settings.h"
#include "tfrmexp.h"
#include "tfrmmain.h"
#include "tfrmpaper.h"
#include "tray_menu.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <functional>
#include <memory>

#include <sys/stat.h>

namespace {

// A Clock whose time moves only when a test calls advance_ms. It starts at 10:00 on a fixed day
// and counts every read of now().
class FakeClock : public Clock {
public:
    QDateTime now() const override {
        ++readings;
        return moment;
    }
    // mutable so the const now() can count. a_tick_reads_the_clock_once resets it and then
    // compares it with the number of ticks.
    mutable int readings = 0;
    void advance_ms(qint64 ms) { moment = moment.addMSecs(ms); }
    QDateTime moment{QDate(2025, 12, 12), QTime(10, 0)};
};

// Papers as plain values; every call the timer makes is written down.
class FakeHost : public TimerHost {
public:
    // One paper as the timer sees it. save_error is what save_paper returns, so tests set a text
    // to make that paper's save fail.
    struct Paper {
        PaperTimerValues values;
        QString save_error;
    };
    QList<Paper> papers;
    bool busy = false;
    QStringList calls;
    // Runs while an error is shown, as ticks do while a message box waits.
    std::function<void()> while_error_shown;

    int paper_count() const override { return int(papers.size()); }
    bool paper_shown(int position) const override { return papers[position].values.visible; }
    PaperTimerValues paper_values(int position) const override { return papers[position].values; }
    // Sets expiry_fired so later paper_values calls report the expiry as done. expiry_acts_once
    // depends on this.
    void expire_paper(int position) override {
        papers[position].values.expiry_fired = true;
        calls.append(QStringLiteral("expire %1").arg(position));
    }
    bool script_engine_busy() const override { return busy; }
    // Stores the time the timer passed in as the last run, so the next due time counts from the
    // run itself.
    void run_repeat_script(int position, qint64 now_ms) override {
        papers[position].values.script_last_run = now_ms;
        calls.append(QStringLiteral("script %1").arg(position));
    }
    QString save_paper(int position) override {
        calls.append(QStringLiteral("save %1").arg(position));
        return papers[position].save_error;
    }
    void show_balloon(int kind, const QString& title, const QString& text) override {
        calls.append(QStringLiteral("balloon %1 %2: %3").arg(kind).arg(title, text));
    }
    void show_error(const QString& text) override {
        calls.append("error " + text);
        // Tests can run ticks here, which nests Timer1Timer calls inside the one that reported the
        // error.
        if (while_error_shown)
            while_error_shown();
    }

    // Appends a shown or hidden paper and returns a reference for setting its values. The
    // reference holds only until the next append, because QList may move its items.
    Paper& add(bool visible) {
        papers.append(Paper{});
        papers.last().values.visible = visible;
        return papers.last();
    }
};

} // namespace

// The timer driven tick by tick on a clock the test sets.
class TestMainTimer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void autosave_ticks_data();
    void autosave_ticks();
    void autosave_failure_is_told_once();
    void ticks_while_the_failure_is_shown_start_no_autosave();
    void daily_backup_timeline();
    void backup_without_data_folder();
    void papers_are_checked_in_order_before_backup_and_autosave();
    void expiry_acts_once();
    void busy_engine_delays_the_script();
    void ticks_every_second();
    void a_tick_reads_the_clock_once();
    void main_controller_autosaves_changed_papers_data();
    void main_controller_autosaves_changed_papers();
    void confirmed_global_settings_restart_the_count_data();
    void confirmed_global_settings_restart_the_count();
    void close_query_stops_the_timer();

private:
    // Runs `count` ticks a second apart; returns the ticks (counted from 1)
    // at which the host was asked to save.
    QList<int> tick(int count);
    // Builds a MainTimer over the host, clock and settings members and the temporary home path,
    // with the clock's current day count as the start value.
    std::unique_ptr<MainTimer> make_timer();

    // Temporary home folder. init points QUILLOMATIC_HOME at it, so ini, data and backup files
    // land there.
    std::unique_ptr<QTemporaryDir> home;
    FakeClock clock;
    FakeHost host;
    Settings settings;
    // Counts ticks since init, including ticks nested through while_error_shown, so tick numbers
    // stay absolute.
    int ticks_run = 0;
    std::unique_ptr<MainTimer> timer;
};

// Runs before each test. Assigning fresh values also resets the clock's moment and readings and
// clears the host's papers and calls. The timer is built after them, so it starts from that clean
// state.
void TestMainTimer::init() {
    home = std::make_unique<QTemporaryDir>();
    QVERIFY(home->isValid());
    // Set before the timer and any Tfrmmain are built, so their files go to the temporary folder.
    qputenv("QUILLOMATIC_HOME", home->path().toUtf8());
    clock = FakeClock();
    host = FakeHost();
    settings = Settings();
    ticks_run = 0;
    timer = make_timer();
}

std::unique_ptr<MainTimer> TestMainTimer::make_timer() {
    return std::make_unique<MainTimer>(host, clock, settings, home->path(),
                                       to_day_count(clock.now()));
}

// Each round moves the clock one second and then calls Timer1Timer, so tick n sees a time n
// seconds past the start. Only the calls added during the round are scanned, and a tick number is
// listed once however many papers it saved.
QList<int> TestMainTimer::tick(int count) {
    QList<int> saving_ticks;
    for (int i = 0; i < count; ++i) {
        clock.advance_ms(1000);
        const qsizetype before = host.calls.size();
        timer->Timer1Timer();
        ++ticks_run;
        for (qsizetype c = before; c < host.calls.size(); ++c) {
            if (host.calls[c].startsWith("save") && !saving_ticks.contains(ticks_run))
                saving_ticks.append(ticks_run);
        }
    }
    return saving_ticks;
}

// Expected saving ticks over 960 one-second ticks. With 5 minutes and a count starting at 0, the
// first save comes on tick 301 and then every 300: 301, 601, 901, while 1201 falls past the end.
// reset_after zeroes the count as confirmed settings do: 100 + 301 = 401, then 701.
void TestMainTimer::autosave_ticks_data() {
    QTest::addColumn<bool>("use_autosave");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("reset_after");
    QTest::addColumn<QList<int>>("saving_ticks");
    QTest::newRow("5 minutes: tick 301, then every 300")
        << true << 5 << 0 << QList<int>{301, 601, 901};
    // One minute: tick 61 and then every 60, fifteen saves up to 901 within the 960 ticks.
    QTest::newRow("1 minute") << true << 1 << 0
                              << QList<int>{61,  121, 181, 241, 301, 361, 421, 481,
                                            541, 601, 661, 721, 781, 841, 901};
    // An interval of zero and a disabled autosave both expect no save at all.
    QTest::newRow("0 minutes never") << true << 0 << 0 << QList<int>{};
    QTest::newRow("turned off") << false << 5 << 0 << QList<int>{};
    QTest::newRow("confirmed settings at tick 100 restart the count")
        << true << 5 << 100 << QList<int>{401, 701};
}

// Positions 0 and 2 are shown and 1 is hidden, so each autosave must save 0 and 2 only.
void TestMainTimer::autosave_ticks() {
    QFETCH(bool, use_autosave);
    QFETCH(int, minutes);
    QFETCH(int, reset_after);
    QFETCH(QList<int>, saving_ticks);
    settings.ini_useautosave = use_autosave;
    settings.ini_autosave_min = minutes;
    host.add(true);
    host.add(false);
    host.add(true);

    QList<int> saved = tick(reset_after);
    if (reset_after > 0)
        timer->autosave_ticks = 0;
    // The two runs add up to 960 ticks, so every row covers the same span.
    saved += tick(960 - reset_after);
    QCOMPARE(saved, saving_ticks);
    // Hidden papers are never saved.
    QVERIFY(!host.calls.contains("save 1"));
    if (!saving_ticks.isEmpty())
        QCOMPARE(host.calls.mid(0, 2), (QStringList{"save 0", "save 2"}));
}

// Both papers fail on every autosave. One message naming both files is expected for the whole
// failing stretch, and a new one only after a working round in between.
void TestMainTimer::autosave_failure_is_told_once() {
    settings.ini_useautosave = true;
    settings.ini_autosave_min = 1;
    host.add(true).save_error = "Cannot write \"a\"";
    host.add(true).save_error = "Cannot write \"b\"";
    const auto errors = [this] { return host.calls.filter(QRegularExpression("^error")); };

    tick(61);
    QCOMPARE(errors().size(), 1);
    QVERIFY(errors()[0].contains("\"a\"") && errors()[0].contains("\"b\""));
    // Three more failing autosaves add no message.
    tick(60 * 3);
    QCOMPARE(errors().size(), 1);

    // Once saving works again, a new failure is told again.
    host.papers[0].save_error.clear();
    host.papers[1].save_error.clear();
    // One minute in which both saves work comes between the two failures.
    tick(60);
    host.papers[1].save_error = "Cannot write \"b\"";
    // Now only b fails, so the second message must name b alone.
    tick(60);
    QCOMPARE(errors().size(), 2);
    QVERIFY(errors()[1].contains("\"b\"") && !errors()[1].contains("\"a\""));
}

void TestMainTimer::ticks_while_the_failure_is_shown_start_no_autosave() {
    settings.ini_useautosave = true;
    settings.ini_autosave_min = 1;
    host.add(true).save_error = "Cannot write \"a\"";
    // Keeps the hook to one run of 120 nested ticks, so another message could not start a further
    // nested run.
    int nested = 0;
    host.while_error_shown = [&] {
        // The user reads the message for two minutes; the timer ticks on.
        if (nested++ == 0)
            tick(120);
    };
    tick(61);
    QCOMPARE(host.calls.filter(QRegularExpression("^error")).size(), 1);
    // The count restarted when the failed autosave began, so a minute into
    // the message the next autosave came, and said nothing new.
    QCOMPARE(host.calls.count("save 0"), 2);
    // The count since the second autosave: the nested ticks after it, plus the outer tick, which
    // finishes only after the message closes.
    QCOMPARE(timer->autosave_ticks, 61);
}

// Puts a paper file and a dot file in a subfolder under data, so the test checks that the backup
// copies contents and nested hidden files.
void TestMainTimer::daily_backup_timeline() {
    settings.ini_usebackup = true;
    QDir folder(home->path());
    QVERIFY(folder.mkpath("data/sub"));
    QFile paper(folder.filePath("data/20251212095959000"));
    QVERIFY(paper.open(QIODevice::WriteOnly) && paper.write("{\\rtf1 x}") == 9);
    paper.close();
    QFile nested(folder.filePath("data/sub/.hidden"));
    QVERIFY(nested.open(QIODevice::WriteOnly) && nested.write("h") == 1);
    nested.close();
    const QString balloon = "balloon 1 Information: Backup has been created";

    // No backup in the first 60 ticks; it comes on tick 61.
    tick(60);
    QVERIFY(!host.calls.contains(balloon));
    QVERIFY(!folder.exists("data_backup"));
    tick(1);
    QCOMPARE(host.calls, QStringList{balloon});
    // last_backup holds the day count of the backup time.
    QCOMPARE(settings.last_backup, to_day_count(clock.now()));
    // Each backup goes to a folder named by paper_id of the backup time with _data appended.
    const QString first = "data_backup/" + paper_id(clock.now()) + "_data";
    QCOMPARE(QDir(folder.filePath("data_backup")).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList{paper_id(clock.now()) + "_data"});
    QFile copy(folder.filePath(first + "/20251212095959000"));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), QByteArray("{\\rtf1 x}"));
    QVERIFY(QFile::exists(folder.filePath(first + "/sub/.hidden")));

    // Not again within 24 hours.
    clock.advance_ms(ms_per_day - 2000);
    // With this tick's second the clock stands one second short of a day since the backup, which
    // is too soon. The next tick makes it a full day, which is enough.
    tick(1);
    QCOMPARE(host.calls.count(balloon), 1);
    tick(1);
    QCOMPARE(host.calls.count(balloon), 2);

    // A clock set back by a day backs up at once, and then not again.
    clock.advance_ms(-2 * ms_per_day);
    // Two ticks after the clock goes back two days: the first backs up and the second does not.
    // The three backup times differ, so there are three folders.
    tick(2);
    QCOMPARE(host.calls.count(balloon), 3);
    QCOMPARE(
        QDir(folder.filePath("data_backup")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(),
        3);
}

// No data folder exists, yet a backup due for two days still reports success and leaves an empty
// data_backup folder.
void TestMainTimer::backup_without_data_folder() {
    settings.ini_usebackup = true;
    settings.last_backup = to_day_count(clock.now()) - 2;
    tick(61);
    QCOMPARE(host.calls, QStringList{"balloon 1 Information: Backup has been created"});
    QVERIFY(QFileInfo(home->filePath("data_backup")).isDir());
    QVERIFY(QDir(home->filePath("data_backup")).isEmpty());
}

// Both papers expire now, and both have a script due on the first tick. The expected list puts
// each paper's expiry before its script, the papers in position order, then the backup and the
// autosave saves on tick 61.
void TestMainTimer::papers_are_checked_in_order_before_backup_and_autosave() {
    settings.ini_usebackup = true;
    settings.ini_useautosave = true;
    settings.ini_autosave_min = 1;
    const double now = to_day_count(clock.now());
    for (int i = 0; i < 2; ++i) {
        FakeHost::Paper& paper = host.add(true);
        paper.values.expire_date = now;
        paper.values.script_interval = 100;
    }
    QVERIFY(QDir(home->path()).mkpath("data"));

    tick(61);
    QCOMPARE(host.calls,
             (QStringList{"expire 0", "script 0", "expire 1", "script 1",
                          "balloon 1 Information: Backup has been created", "save 0", "save 1"}));
}

void TestMainTimer::expiry_acts_once() {
    // Expiry 10.5 seconds after the start, given as a fraction of a day. After 10 ticks it is not
    // yet due, the 11th passes it, and once expiry_fired is set later ticks leave it alone.
    host.add(true).values.expire_date = to_day_count(clock.now()) + 10.5 / 86400;
    tick(10);
    QVERIFY(host.calls.isEmpty());
    tick(1);
    QCOMPARE(host.calls, QStringList{"expire 0"});
    tick(100);
    QCOMPARE(host.calls, QStringList{"expire 0"});
}

// Reading the clock may look at the time zone files: a tick reads it once,
// however many papers there are.
void TestMainTimer::a_tick_reads_the_clock_once() {
    // Setting up reads the clock 50 times, so the counter is reset before ticking. Three ticks
    // must then read it three times, not once per paper.
    for (int i = 0; i < 50; ++i)
        host.add(true).values.expire_date = to_day_count(clock.now()) + 1;
    clock.readings = 0;
    tick(3);
    QCOMPARE(clock.readings, 3);
}

void TestMainTimer::busy_engine_delays_the_script() {
    // The script falls due 10 s after now, but the engine is busy for 15 ticks. The first free
    // tick runs it. After that 10 more ticks are not enough and the 11th runs it again, because
    // the due time counts from the run.
    FakeHost::Paper& paper = host.add(true);
    paper.values.script_interval = 10;
    paper.values.script_last_run = clock.now_ms();
    host.busy = true;
    tick(15);
    QVERIFY(host.calls.isEmpty());
    host.busy = false;
    tick(1);
    QCOMPARE(host.calls, QStringList{"script 0"});
    tick(10);
    QCOMPARE(host.calls.size(), 1);
    tick(1);
    QCOMPARE(host.calls.size(), 2);
}

// Checks start and stop against the real timer, waiting up to three seconds for its first tick.
void TestMainTimer::ticks_every_second() {
    QVERIFY(!timer->running());
    timer->start();
    QVERIFY(timer->running());
    // The only real wait: one tick of the real timer raises the counter.
    QTRY_COMPARE_WITH_TIMEOUT(timer->autosave_ticks, 1, 3000);
    timer->stop();
    QVERIFY(!timer->running());
}

// Each row names a change made after the first autosave and what the next autosave must do to the
// file: leave it untouched, write new content, or put back the content saved before.
void TestMainTimer::main_controller_autosaves_changed_papers_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("nothing") << "nothing"
                             << "left alone";
    QTest::newRow("text typed") << "type"
                                << "rewritten";
    QTest::newRow("text made bold") << "bold"
                                    << "rewritten";
    QTest::newRow("paper moved") << "move"
                                 << "rewritten";
    QTest::newRow("default font changed") << "font"
                                          << "rewritten";
    QTest::newRow("file removed") << "remove"
                                  << "restored";
    QTest::newRow("file changed by another program") << "overwrite"
                                                     << "restored";
}

void TestMainTimer::main_controller_autosaves_changed_papers() {
    QFETCH(QString, change);
    QFETCH(QString, outcome);
    // An ini in the temporary home turns on one-minute autosave before Tfrmmain reads its
    // settings.
    QFile ini(home->filePath("ini.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[globalsetting]\nini_useautosave=1\nini_autosave_min=1\n");
    ini.close();
    Tfrmmain main_controller(clock);
    QVERIFY(main_controller.main_timer->running());
    Tfrmpaper* paper = main_controller.create_text_paper();
    paper->memo1->setPlainText("typed");
    Tfrmpaper* hidden = main_controller.create_text_paper();
    hidden->hide();
    const QString file = home->filePath("data/" + paper->paper_id());
    const auto read = [&file] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // Forces an autosave: with the count set to 60, the next Timer1Timer saves.
    const auto autosave = [&main_controller] {
        main_controller.main_timer->autosave_ticks = 60;
        main_controller.main_timer->Timer1Timer();
    };

    // From 59 the first tick does not save and the second one does, which leaves the count at 1.
    // The file exists only after that.
    main_controller.main_timer->autosave_ticks = 59;
    main_controller.main_timer->Timer1Timer();
    QVERIFY(!QFile::exists(file));
    main_controller.main_timer->Timer1Timer();
    QCOMPARE(main_controller.main_timer->autosave_ticks, 1);
    const QByteArray saved = read();
    QVERIFY(saved.contains("typed"));
    // The hidden paper gets no file.
    QVERIFY(!QFile::exists(home->filePath("data/" + hidden->paper_id())));
    // A second look at an unchanged paper finds it unchanged too.
    autosave();
    QCOMPARE(read(), saved);

    if (change == "type") {
        paper->memo1->setPlainText("typed more");
    } else if (change == "bold") {
        paper->memo1->selectAll();
        paper->memo1->setFontWeight(QFont::Bold);
    } else if (change == "move") {
        paper->move(paper->pos() + QPoint(7, 7));
    } else if (change == "font") {
        main_controller.settings_.default_font.face = "Other Face";
    } else if (change == "remove") {
        QVERIFY(QFile::remove(file));
    } else if (change == "overwrite") {
        QFile other(file);
        QVERIFY(other.open(QIODevice::WriteOnly) && other.write("x") == 1);
    }
    struct stat before {};
    // stat before the autosave returns -1 when the change removed the file.
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &before), change == "remove" ? -1 : 0);
    autosave();
    const QByteArray after = read();
    if (outcome == "left alone") {
        // The same inode and nanosecond mtime show the file was not written again at all, not just
        // rewritten with the same bytes.
        struct stat now {};
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &now), 0);
        QCOMPARE(now.st_ino, before.st_ino);
        QCOMPARE(now.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        QCOMPARE(after, saved);
    } else if (outcome == "rewritten") {
        QVERIFY(after != saved);
    } else {
        // remove and overwrite: the autosave must write back exactly the content it saved earlier.
        QCOMPARE(after, saved);
    }
}

// OK closes the settings dialog as confirmed and zeroes the count; Cancel leaves it at 42.
void TestMainTimer::confirmed_global_settings_restart_the_count_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("ticks_after");
    QTest::newRow("OK") << int(Tfrmexp::ok) << 0;
    QTest::newRow("Cancel") << int(QDialog::Rejected) << 42;
}

void TestMainTimer::confirmed_global_settings_restart_the_count() {
    QFETCH(int, answer);
    QFETCH(int, ticks_after);
    Tfrmmain main_controller(clock);
    main_controller.main_timer->autosave_ticks = 42;
    bool answered = false;
    // A zero-delay shot runs inside the modal dialog's own event loop once trigger opens it, then
    // closes the dialog with the row's answer. answered proves a modal dialog was really found.
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            dialog->done(answer);
            answered = true;
        }
    });
    main_controller.findChild<TrayMenu*>()->global_setting->trigger();
    QVERIFY(answered);
    QCOMPARE(main_controller.main_timer->autosave_ticks, ticks_after);
}

void TestMainTimer::close_query_stops_the_timer() {
    // A close that the controller accepts must stop the main timer.
    Tfrmmain main_controller(clock);
    QVERIFY(main_controller.main_timer->running());
    QVERIFY(main_controller.close_query());
    QVERIFY(!main_controller.main_timer->running());
}

QTEST_MAIN(TestMainTimer)
#include "test_main_timer.moc"
