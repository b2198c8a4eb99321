#pragma once
// Slows down password guessing, per address and per account. Each address
// and each account has a bucket of attempts that refills with time; each
// failed login takes one. A login is admitted only when both buckets hold an
// attempt beyond those of the logins still being checked, so logins running
// at the same time are all counted before any is checked; a successful one
// costs nothing. An address that has logged into an account before (a
// "known" address) does not use that account's bucket, so guesses from
// elsewhere never lock its user out; an empty bucket of a shared address
// holds another attempt within one refill time.

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>

class LoginLimiter {
public:
    using Clock = std::chrono::steady_clock;

    // attempts: failures allowed in a row; refill: time for one more.
    // max_keys bounds the memory an attacker can make us spend per kind.
    LoginLimiter(int attempts, Clock::duration refill, std::size_t max_keys = 65536);

    struct Ticket {
        std::string address;
        std::string account; // empty when the account's bucket was not used
    };
    struct Decision {
        bool allowed = false;
        Clock::duration wait{}; // when refused: until the next attempt, at least a second
        Ticket ticket;          // when allowed: the buckets that wait for the outcome
    };

    // Admits a login from the address to the account (empty: none, as for
    // a registration; the account's bucket is not used either when the
    // address is known for it), or refuses it.
    Decision admit(const std::string& address, const std::string& account, bool known_address,
                   Clock::time_point now);
    // The outcome of an admitted login: failed takes an attempt from its
    // buckets; a success, or a login never checked, takes none.
    void settle(const Ticket& ticket, bool failed, Clock::time_point now);

    std::size_t tracked_keys() const;

private:
    class Buckets {
    public:
        Buckets(int attempts, Clock::duration refill, std::size_t max_keys);
        // Time until the key may try (zero when it may now): a second while
        // only logins being checked hold its attempts.
        Clock::duration wait(const std::string& key, Clock::time_point now) const;
        void begin(const std::string& key, Clock::time_point now);
        void end(const std::string& key, bool failed, Clock::time_point now);
        std::size_t size() const { return buckets_.size(); }

    private:
        struct Bucket {
            double tokens;
            int checking = 0;
            Clock::time_point updated;
        };
        double tokens_at(const Bucket& bucket, Clock::time_point now) const;
        void make_room(Clock::time_point now);

        int attempts_;
        Clock::duration refill_;
        std::size_t max_keys_;
        std::map<std::string, Bucket> buckets_;
    };

    mutable std::mutex mutex_;
    Buckets addresses_;
    Buckets accounts_;
};
