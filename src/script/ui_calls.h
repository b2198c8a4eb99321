#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

// Lets a worker thread have work done on the user-interface thread and wait
// until it is done: a blocking queued call. The user-interface thread serves
// the calls from its event loop, or directly while it waits for the worker
// itself (serve_until), so the two threads never wait for each other.
//
// Text the worker writes out goes without waiting: it is gathered and
// handed to write_text in pieces, each before any call the worker makes
// after it. Writing text out can take long (a text control laying out a
// long line again), so a piece waits its turn: writing takes at most a
// quarter of the user-interface thread's time. One worker thread uses the
// calls.
class UiCalls {
public:
    // The calls are served by the event loop of the context's thread.
    UiCalls(QObject& context, std::function<void(const QString& text)> write_text)
        : context_(context), write_text_(std::move(write_text)) {}
    UiCalls(const UiCalls&) = delete;
    UiCalls& operator=(const UiCalls&) = delete;

    // From a worker thread: runs the work on the user-interface thread and
    // returns once it ran. False when the calls are closed and it did not
    // run.
    bool call(const std::function<void()>& work);
    // From the worker thread: text to write out. It waits only while much
    // text is still to be written.
    void write(const QString& text);

    // On the user-interface thread: writes the text that waits, now.
    void write_waiting_text();
    // On the user-interface thread: serves calls until finished() is true.
    // It is looked at again whenever wake() is called.
    void serve_until(const std::function<bool()>& finished);
    // From any thread.
    void wake();
    // From now on no work runs: calls return false at once, and so do the
    // calls waiting for their turn. Work already running ends first.
    void close();

private:
    struct Call {
        const std::function<void()>* work;
        enum { waiting, running, done } state = waiting;
    };
    // Runs the waiting text and calls; with the lock held, which it lets go
    // meanwhile.
    void serve_waiting(std::unique_lock<std::mutex>& lock);
    // With the lock held.
    void post_serving();
    void write_text(std::unique_lock<std::mutex>& lock);
    // Comes back to write the text once its turn has come; with the lock
    // held.
    void serve_later();

    QObject& context_;
    const std::function<void(const QString& text)> write_text_;
    QString text_;
    // When the next piece of text may be written, unless a call waits for
    // it; and whether a turn is set for then.
    std::chrono::steady_clock::time_point text_turn_;
    bool turn_set_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Call*> waiting_;
    bool closed_ = false;
};
