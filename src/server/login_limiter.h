#pragma once
// Slows down password guessing: each address has a bucket of failed logins
// that refills with time; an empty bucket refuses logins from that address
// until a token comes back. Successful logins cost nothing, so many users
// behind one address are not held up by their own traffic.

#include <chrono>
#include <cstddef>
#include <map>
#include <string>

class LoginLimiter {
public:
    using Clock = std::chrono::steady_clock;

    // burst: failures allowed in a row; refill: time for one more.
    // max_addresses bounds the memory an attacker can make us spend.
    LoginLimiter(int burst, Clock::duration refill, std::size_t max_addresses = 65536);

    // Whether a login from this address may be tried now.
    bool allows(const std::string& address, Clock::time_point now);
    // Counts one failed login from this address.
    void record_failure(const std::string& address, Clock::time_point now);
    // Time until the address may try again (zero when it may now).
    Clock::duration wait_time(const std::string& address, Clock::time_point now);

    std::size_t tracked_addresses() const { return buckets_.size(); }

private:
    struct Bucket {
        double tokens;
        Clock::time_point updated;
    };
    double tokens_at(const Bucket& bucket, Clock::time_point now) const;
    void forget_full_buckets(Clock::time_point now);

    int burst_;
    Clock::duration refill_;
    std::size_t max_addresses_;
    std::map<std::string, Bucket> buckets_;
};
