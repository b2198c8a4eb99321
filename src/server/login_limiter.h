#pragma once
// Slows down password guessing, per address and per account. Each address
// and each account has a bucket of attempts that refills with time; each
// login takes one while its password is checked, and only a failed one keeps
// it. A login is admitted only when both buckets hold an attempt, so logins
// running at the same time are all counted before any is checked. An
// address that has logged into an account before (a "known" address) does
// not use that account's bucket, so guesses from elsewhere never lock its
// user out; an empty bucket of a shared address holds another attempt within
// one refill time. The buckets live in the store's database and change
// atomically there, so several server processes count together.

#include "login_buckets.h"

#include <cstdint>
#include <string>
#include <vector>

class LoginLimiter {
public:
    // attempts: failures allowed in a row; refill_ms: time for one more.
    LoginLimiter(LoginBuckets& buckets, int attempts, std::int64_t refill_ms);

    struct Ticket {
        std::vector<std::string> keys; // the buckets that wait for the outcome
    };
    struct Decision {
        enum class Result { allowed, refused, failed } result = Result::failed;
        std::int64_t wait_ms = 0; // when refused: until the next attempt, at least a second
        Ticket ticket;            // when allowed
        bool allowed() const { return result == Result::allowed; }
    };

    // Admits a login from the address to the account (empty: none, as for
    // a registration; the account's bucket is not used either when the
    // address is known for it), or refuses it; failed when the database
    // cannot tell.
    Decision admit(const std::string& address, const std::string& account, bool known_address,
                   std::int64_t now_ms);
    // The outcome of an admitted login: a failed one keeps its attempts; a
    // success, or a login never checked, gives them back.
    void settle(const Ticket& ticket, bool failed, std::int64_t now_ms);

private:
    double tokens_at(const LoginBucket& bucket, std::int64_t now_ms) const;
    // Time until the bucket lets a login try; zero when it may now, a second
    // while only logins being checked hold its attempts.
    std::int64_t wait_ms(const LoginBucket& bucket, std::int64_t now_ms) const;
    // A bucket as it is now, with when it is full again.
    LoginBucket made(double tokens, int held, std::int64_t now_ms) const;

    LoginBuckets& buckets_;
    int attempts_;
    std::int64_t refill_ms_;
};
