#include "ui_calls.h"

#include <QMetaObject>
#include <QTimer>

#include <utility>

namespace {
// Text waiting to be written beyond this makes the writer wait: the
// user-interface thread writes it in pieces no longer than that.
constexpr qsizetype largest_text = 16 * 1024;
// Text waits three times as long as its last piece took to write.
constexpr int text_pause_factor = 3;
} // namespace

bool UiCalls::call(const std::function<void()>& work) {
    Call call{&work};
    std::unique_lock lock(mutex_);
    if (closed_)
        return false;
    waiting_.push_back(&call);
    post_serving();
    changed_.wait(
        lock, [&] { return call.state == Call::done || (closed_ && call.state == Call::waiting); });
    if (call.state == Call::done)
        return true;
    std::erase(waiting_, &call);
    return false;
}

void UiCalls::write(const QString& text) {
    std::unique_lock lock(mutex_);
    if (closed_ || text.isEmpty())
        return;
    if (text_.isEmpty())
        post_serving();
    text_ += text;
    changed_.wait(lock, [this] { return text_.size() < largest_text || closed_; });
}

void UiCalls::post_serving() {
    changed_.notify_all();
    // The event loop serves it unless serve_until already did.
    QMetaObject::invokeMethod(
        &context_,
        [this] {
            std::unique_lock served(mutex_);
            serve_waiting(served);
        },
        Qt::QueuedConnection);
}

void UiCalls::serve_until(const std::function<bool()>& finished) {
    std::unique_lock lock(mutex_);
    while (!finished()) {
        // Waiting text has its turns from the event loop.
        if (waiting_.empty())
            changed_.wait(lock);
        else
            serve_waiting(lock);
    }
}

void UiCalls::write_waiting_text() {
    std::unique_lock lock(mutex_);
    if (!text_.isEmpty() && !closed_)
        write_text(lock);
}

void UiCalls::wake() {
    {
        // Taken so that a waiter between its look and its wait is not missed.
        std::lock_guard lock(mutex_);
    }
    changed_.notify_all();
}

void UiCalls::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        text_.clear();
    }
    changed_.notify_all();
}

void UiCalls::serve_waiting(std::unique_lock<std::mutex>& lock) {
    while (!closed_) {
        // Text goes before a call that waits behind it, else in its turn.
        if (!text_.isEmpty() &&
            (!waiting_.empty() || std::chrono::steady_clock::now() >= text_turn_)) {
            write_text(lock);
            continue;
        }
        if (waiting_.empty()) {
            if (!text_.isEmpty())
                serve_later();
            return;
        }
        Call* call = waiting_.front();
        waiting_.pop_front();
        call->state = Call::running;
        lock.unlock();
        (*call->work)();
        lock.lock();
        call->state = Call::done;
        changed_.notify_all();
    }
}

void UiCalls::write_text(std::unique_lock<std::mutex>& lock) {
    const QString text = std::exchange(text_, QString());
    changed_.notify_all();
    lock.unlock();
    const auto start = std::chrono::steady_clock::now();
    write_text_(text);
    const auto end = std::chrono::steady_clock::now();
    lock.lock();
    text_turn_ = end + text_pause_factor * (end - start);
}

void UiCalls::serve_later() {
    if (turn_set_)
        return;
    turn_set_ = true;
    const auto wait =
        std::chrono::ceil<std::chrono::milliseconds>(text_turn_ - std::chrono::steady_clock::now());
    QTimer::singleShot(std::max(wait, std::chrono::milliseconds(0)), &context_, [this] {
        std::unique_lock served(mutex_);
        turn_set_ = false;
        serve_waiting(served);
    });
}
