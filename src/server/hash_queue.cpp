/*
 * Worker threads started by the constructor loop in work, waiting on wake_ for jobs that push adds
 * under mutex_. stop sets stopping_, empties the queue, cancels the jobs taken out and joins the
 * workers. The workers also keep a running average of job time, which retry_after uses.
 */
#include "hash_queue.h"

#include <algorithm>
#include <cmath>

HashQueue::HashQueue(int workers, std::size_t capacity) : capacity_(std::max<size_t>(1, capacity)) {
    for (int i = 0; i < std::max(1, workers); ++i)
        workers_.emplace_back([this] { work(); });
}

HashQueue::~HashQueue() {
    stop();
}

bool HashQueue::push(Job job) {
    {
        std::lock_guard lock(mutex_);
        // Capacity and worker count are both at least 1, so push can accept a job.
        if (stopping_ || jobs_.size() >= capacity_)
            return false;
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
    return true;
}

void HashQueue::stop() {
    std::deque<Job> cancelled;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // The jobs are taken out under the lock but cancelled after it is released, so their
        // cancel callbacks run without mutex_ held.
        cancelled.swap(jobs_);
    }
    wake_.notify_all();
    for (Job& job : cancelled)
        job.cancel();
    for (std::thread& worker : workers_) {
        if (worker.joinable())
            worker.join();
    }
}

std::chrono::seconds HashQueue::retry_after() const {
    std::lock_guard lock(mutex_);
    const double seconds =
        average_job_.count() * double(jobs_.size() + workers_.size()) / double(workers_.size());
    return std::chrono::seconds(std::max<long>(1, long(std::ceil(seconds))));
}

void HashQueue::work() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // The queue is empty after waking only when stopping, so the worker exits; stop has
            // already emptied the queue.
            if (jobs_.empty())
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        const auto start = std::chrono::steady_clock::now();
        job.run();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::lock_guard lock(mutex_);
        // An exponential average that weights the latest job by a tenth, starting from 0.1 s.
        average_job_ = average_job_ * 0.9 + took * 0.1;
    }
}
