#include "login_limiter.h"

#include <algorithm>

using Clock = LoginLimiter::Clock;

LoginLimiter::Buckets::Buckets(int attempts, Clock::duration refill, std::size_t max_keys)
    : attempts_(std::max(1, attempts)), refill_(std::max(refill, Clock::duration(1))),
      max_keys_(std::max<std::size_t>(1, max_keys)) {}

double LoginLimiter::Buckets::tokens_at(const Bucket& bucket, Clock::time_point now) const {
    const double gained = std::chrono::duration<double>(std::max(now - bucket.updated, {})) /
                          std::chrono::duration<double>(refill_);
    return std::min<double>(attempts_, bucket.tokens + gained);
}

Clock::duration LoginLimiter::Buckets::wait(const std::string& key, Clock::time_point now) const {
    const auto found = buckets_.find(key);
    if (found == buckets_.end())
        return {};
    const double tokens = tokens_at(found->second, now);
    if (tokens - found->second.checking >= 1.0)
        return {};
    if (tokens >= 1.0)
        return std::chrono::seconds(1);
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(refill_) *
                                                       (1.0 - tokens));
}

void LoginLimiter::Buckets::begin(const std::string& key, Clock::time_point now) {
    auto found = buckets_.find(key);
    if (found == buckets_.end()) {
        make_room(now);
        found = buckets_.emplace(key, Bucket{double(attempts_), 0, now}).first;
    }
    ++found->second.checking;
}

void LoginLimiter::Buckets::end(const std::string& key, bool failed, Clock::time_point now) {
    const auto found = buckets_.find(key);
    if (found == buckets_.end())
        return;
    Bucket& bucket = found->second;
    bucket.checking = std::max(0, bucket.checking - 1);
    if (failed) {
        bucket.tokens = std::max(0.0, tokens_at(bucket, now) - 1.0);
        bucket.updated = now;
    }
}

void LoginLimiter::Buckets::make_room(Clock::time_point now) {
    if (buckets_.size() < max_keys_)
        return;
    // Full buckets tell nothing; forget them first.
    std::erase_if(buckets_, [&](const auto& entry) {
        return entry.second.checking == 0 && tokens_at(entry.second, now) >= attempts_;
    });
    // Still full of keys that are all failing: forget one rather than grow
    // without bound.
    if (buckets_.size() >= max_keys_)
        buckets_.erase(buckets_.begin());
}

LoginLimiter::LoginLimiter(int attempts, Clock::duration refill, std::size_t max_keys)
    : addresses_(attempts, refill, max_keys), accounts_(attempts, refill, max_keys) {}

LoginLimiter::Decision LoginLimiter::admit(const std::string& address, const std::string& account,
                                           bool known_address, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    const bool use_account = !account.empty() && !known_address;
    const Clock::duration wait =
        std::max(addresses_.wait(address, now),
                 use_account ? accounts_.wait(account, now) : Clock::duration{});
    if (wait > Clock::duration{})
        return {false, std::max<Clock::duration>(wait, std::chrono::seconds(1)), {}};
    addresses_.begin(address, now);
    if (use_account)
        accounts_.begin(account, now);
    return {true, {}, {address, use_account ? account : std::string()}};
}

void LoginLimiter::settle(const Ticket& ticket, bool failed, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    addresses_.end(ticket.address, failed, now);
    if (!ticket.account.empty())
        accounts_.end(ticket.account, failed, now);
}

std::size_t LoginLimiter::tracked_keys() const {
    std::lock_guard lock(mutex_);
    return addresses_.size() + accounts_.size();
}
