#pragma once
// Password hashing off the serving threads: a fixed number of workers take
// jobs from a bounded queue. A full queue refuses a job at once instead of
// letting it wait, so a crowd of logins costs each a quick "try again" and
// never holds up requests that need no hash.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class HashQueue {
public:
    struct Job {
        std::function<void()> run;
        // Called instead of run when the queue stops before the job's turn.
        std::function<void()> cancel;
    };

    HashQueue(int workers, std::size_t capacity);
    ~HashQueue();
    HashQueue(const HashQueue&) = delete;
    HashQueue& operator=(const HashQueue&) = delete;

    // False, without taking the job, when the queue is full or stopped.
    bool push(Job job);
    // Cancels the jobs still waiting and waits for the running ones.
    void stop();
    // How long a refused job had better wait before it is sent again: the
    // time the jobs waiting now take, at least a second.
    std::chrono::seconds retry_after() const;

private:
    void work();

    const std::size_t capacity_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::chrono::duration<double> average_job_{0.1};
    std::vector<std::thread> workers_;
};
