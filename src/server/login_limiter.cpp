#include "login_limiter.h"

#include <algorithm>

LoginLimiter::LoginLimiter(int burst, Clock::duration refill, std::size_t max_addresses)
    : burst_(std::max(1, burst)), refill_(std::max(refill, Clock::duration(1))),
      max_addresses_(std::max<std::size_t>(1, max_addresses)) {}

double LoginLimiter::tokens_at(const Bucket& bucket, Clock::time_point now) const {
    const double gained = std::chrono::duration<double>(std::max(now - bucket.updated, {})) /
                          std::chrono::duration<double>(refill_);
    return std::min<double>(burst_, bucket.tokens + gained);
}

bool LoginLimiter::allows(const std::string& address, Clock::time_point now) {
    const auto found = buckets_.find(address);
    return found == buckets_.end() || tokens_at(found->second, now) >= 1.0;
}

LoginLimiter::Clock::duration LoginLimiter::wait_time(const std::string& address,
                                                      Clock::time_point now) {
    const auto found = buckets_.find(address);
    if (found == buckets_.end())
        return {};
    const double missing = 1.0 - tokens_at(found->second, now);
    if (missing <= 0)
        return {};
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(refill_) *
                                                       missing);
}

void LoginLimiter::record_failure(const std::string& address, Clock::time_point now) {
    auto found = buckets_.find(address);
    if (found == buckets_.end()) {
        if (buckets_.size() >= max_addresses_)
            forget_full_buckets(now);
        // Still full of addresses that are all failing: make room by
        // forgetting one rather than growing without bound.
        if (buckets_.size() >= max_addresses_)
            buckets_.erase(buckets_.begin());
        found = buckets_.emplace(address, Bucket{double(burst_), now}).first;
    }
    Bucket& bucket = found->second;
    bucket.tokens = std::max(0.0, tokens_at(bucket, now) - 1.0);
    bucket.updated = now;
}

void LoginLimiter::forget_full_buckets(Clock::time_point now) {
    std::erase_if(buckets_,
                  [&](const auto& entry) { return tokens_at(entry.second, now) >= burst_; });
}
