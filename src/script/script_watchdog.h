#pragma once

#include <QtGlobal>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Why a watched run ended early.
enum class ScriptStop { none, time_limit, memory_limit, user };

// Stops a script that runs too long or whose memory keeps growing, or that
// the user wants stopped. The script runs on a thread that cannot look at a
// clock while it is inside the engine, so the watch is kept from a thread of
// its own; the only thing that thread does to the engine is to ask it to
// stop.
class ScriptWatchdog {
public:
    // interrupt is called on the watchdog's thread, or on the thread that
    // calls stop(); memory_bytes every check_period while a run is watched.
    ScriptWatchdog(std::function<void()> interrupt, std::function<qint64()> memory_bytes);
    ~ScriptWatchdog();
    ScriptWatchdog(const ScriptWatchdog&) = delete;
    ScriptWatchdog& operator=(const ScriptWatchdog&) = delete;

    static constexpr std::chrono::milliseconds check_period{50};

    // Starts watching a run: it may take time_limit and let the memory grow
    // by memory_growth_limit bytes over what it was now.
    void arm(std::chrono::milliseconds time_limit, qint64 memory_growth_limit);
    // Ends the watch; says whether and why the run was stopped.
    ScriptStop disarm();
    // While the run waits for the user, neither its time nor its memory
    // counts; the time limit is moved on by the wait.
    void pause();
    void resume();
    // From any thread: stops the watched run, if one is watched.
    void stop();
    // From any thread: stops the watched run and every later one at once.
    void stop_for_good();

private:
    void watch();
    // With the lock held.
    void fire(ScriptStop reason);

    const std::function<void()> interrupt_;
    const std::function<qint64()> memory_bytes_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool armed_ = false;
    ScriptStop fired_ = ScriptStop::none;
    bool ending_ = false;
    bool stopped_for_good_ = false;
    int pauses_ = 0;
    std::chrono::steady_clock::time_point paused_at_;
    std::chrono::steady_clock::time_point deadline_;
    qint64 memory_limit_ = 0;
    std::thread thread_;
};
