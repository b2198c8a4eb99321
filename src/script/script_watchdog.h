#pragma once

#include <QtGlobal>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Stops a script that runs too long or whose memory keeps growing. The
// script runs on the user-interface thread, which cannot look at a clock while
// it is inside the engine, so the watch is kept from a thread of its own; the
// only thing that thread does to the engine is to ask it to stop.
class ScriptWatchdog {
public:
    // interrupt is called on the watchdog's thread; memory_bytes too, every
    // check_period while a run is watched.
    ScriptWatchdog(std::function<void()> interrupt, std::function<qint64()> memory_bytes);
    ~ScriptWatchdog();
    ScriptWatchdog(const ScriptWatchdog&) = delete;
    ScriptWatchdog& operator=(const ScriptWatchdog&) = delete;

    static constexpr std::chrono::milliseconds check_period{50};

    // Starts watching a run: it may take time_limit and let the memory grow
    // by memory_growth_limit bytes over what it was now.
    void arm(std::chrono::milliseconds time_limit, qint64 memory_growth_limit);
    // Ends the watch; returns whether the run was stopped.
    bool disarm();
    // While the run waits for the user, neither its time nor its memory
    // counts; the time limit is moved on by the wait.
    void pause();
    void resume();

private:
    void watch();

    const std::function<void()> interrupt_;
    const std::function<qint64()> memory_bytes_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool armed_ = false;
    bool fired_ = false;
    bool ending_ = false;
    int pauses_ = 0;
    std::chrono::steady_clock::time_point paused_at_;
    std::chrono::steady_clock::time_point deadline_;
    qint64 memory_limit_ = 0;
    std::thread thread_;
};
