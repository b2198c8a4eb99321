/*
 * Keeps a time limit and a memory limit on a script run from a thread of its own, which the
 * constructor starts. The run's thread calls arm before the script and disarm after it, and any
 * thread may call stop or stop_for_good meanwhile. All state is shared under one mutex, and one
 * condition variable wakes the watch loop when that state changes. Because fire clears armed_,
 * each arm leads to at most one interrupt, and disarm reports its reason or none.
 */
#include "script_watchdog.h"

// thread_ is declared last, so the callbacks, mutex and flags are all built before watch() starts
// on the new thread.
ScriptWatchdog::ScriptWatchdog(std::function<void()> interrupt,
                               std::function<qint64()> memory_bytes)
    : interrupt_(std::move(interrupt)), memory_bytes_(std::move(memory_bytes)),
      thread_([this] { watch(); }) {}

ScriptWatchdog::~ScriptWatchdog() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void ScriptWatchdog::arm(std::chrono::milliseconds time_limit, qint64 memory_growth_limit) {
    const qint64 memory_now = memory_bytes_();
    {
        std::lock_guard lock(mutex_);
        armed_ = true;
        fired_ = ScriptStop::none;
        deadline_ = std::chrono::steady_clock::now() + time_limit;
        // Without a figure from the system only the time is watched.
        memory_limit_ = memory_now > 0 ? memory_now + memory_growth_limit : 0;
        // Once stop_for_good has been called, every later run is interrupted as soon as it is
        // armed.
        if (stopped_for_good_)
            fire(ScriptStop::user);
    }
    // Wakes the watch loop from the untimed wait it keeps while unarmed.
    changed_.notify_all();
}

ScriptStop ScriptWatchdog::disarm() {
    std::lock_guard lock(mutex_);
    armed_ = false;
    return fired_;
}

void ScriptWatchdog::stop() {
    std::lock_guard lock(mutex_);
    if (armed_)
        fire(ScriptStop::user);
}

void ScriptWatchdog::stop_for_good() {
    std::lock_guard lock(mutex_);
    stopped_for_good_ = true;
    if (armed_)
        fire(ScriptStop::user);
}

void ScriptWatchdog::fire(ScriptStop reason) {
    armed_ = false;
    fired_ = reason;
    interrupt_();
}

void ScriptWatchdog::pause() {
    std::lock_guard lock(mutex_);
    if (pauses_++ == 0)
        paused_at_ = std::chrono::steady_clock::now();
}

void ScriptWatchdog::resume() {
    std::lock_guard lock(mutex_);
    // Only the last of nested resumes moves the deadline, and it moves it by the whole pause: a
    // deadline at 5 s, paused at 2 s and resumed at 7 s, becomes 10 s.
    if (pauses_ > 0 && --pauses_ == 0)
        deadline_ += std::chrono::steady_clock::now() - paused_at_;
}

void ScriptWatchdog::watch() {
    std::unique_lock lock(mutex_);
    while (!ending_) {
        if (!armed_) {
            changed_.wait(lock);
            continue;
        }
        // Returns early when arm, stop or the destructor notifies, so the flags are checked again
        // after every wake.
        changed_.wait_for(lock, check_period);
        if (!armed_ || ending_ || pauses_ > 0)
            continue;
        if (std::chrono::steady_clock::now() >= deadline_)
            fire(ScriptStop::time_limit);
        else if (memory_limit_ > 0 && memory_bytes_() > memory_limit_)
            fire(ScriptStop::memory_limit);
    }
}
