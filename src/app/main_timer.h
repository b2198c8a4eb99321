#pragma once

#include "timer_duties.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

class Clock;
class Tfrmmain;
class Tfrmpaper;
struct Settings;

// What the timer acts on: the text papers of the registry, in its order, and
// the ways to tell the user something.
class TimerHost {
public:
    virtual ~TimerHost() = default;

    virtual int paper_count() const = 0;
    // Only shown papers are saved.
    virtual bool paper_shown(int position) const = 0;
    // What the timer needs to know of the paper to see what is due. A paper
    // with neither an expiry date nor a repeat has nothing due: the values
    // beyond those two may be left out.
    virtual PaperTimerValues paper_values(int position) const = 0;
    // The paper's expiry action: marks it fired, then fades it or brings it
    // to the front as the paper says.
    virtual void expire_paper(int position) = 0;
    virtual bool script_engine_busy() const = 0;
    // Takes now_ms as the paper's last run, makes it the script paper and
    // runs its script with "-timer".
    virtual void run_repeat_script(int position, qint64 now_ms) = 0;
    // Writes the paper's file unless it already holds the paper. Returns an
    // empty text, or what went wrong.
    virtual QString save_paper(int position) = 0;
    virtual void show_balloon(int kind, const QString& title, const QString& text) = 0;
    virtual void show_error(const QString& text) = 0;
};

// The one-second timer of the main controller. Each tick runs, in this
// order: the expiry and the repeating script of every paper, the daily backup
// and the autosave.
class MainTimer : public QObject {
    Q_OBJECT
public:
    MainTimer(TimerHost& host, const Clock& clock, Settings& settings, QString program_folder,
              double started_at, QObject* parent = nullptr);

    void start() { Timer1.start(); }
    void stop() { Timer1.stop(); }
    bool running() const { return Timer1.isActive(); }

    void Timer1Timer();

    // Ticks since the last autosave. Confirming the global settings sets it
    // to 0, so a changed period is counted from then.
    int autosave_ticks = 0;

private:
    void check_papers(const QDateTime& moment);
    void back_up(double now);
    void autosave();

    TimerHost& host_;
    const Clock& clock_;
    Settings& settings_;
    const QString program_folder_;
    const double started_at_;
    // A failing autosave says so once, not at every period, until a later
    // autosave succeeds.
    bool autosave_failing_ = false;
    QTimer Timer1;
};

// The main controller's papers and messages as the timer's host. The
// autosave passes over a paper whose file holds it already, without building
// the file's bytes again: with hundreds of papers that would hold up every
// few minutes of typing for a noticeable moment.
class RegistryTimerHost : public TimerHost {
public:
    explicit RegistryTimerHost(Tfrmmain& main) : main_(main) {}

    int paper_count() const override;
    bool paper_shown(int position) const override;
    PaperTimerValues paper_values(int position) const override;
    void expire_paper(int position) override;
    bool script_engine_busy() const override;
    void run_repeat_script(int position, qint64 now_ms) override;
    QString save_paper(int position) override;
    void show_balloon(int kind, const QString& title, const QString& text) override;
    void show_error(const QString& text) override;

private:
    Tfrmmain& main_;
};
