/*
 * Token buckets of the login limiter, stored through LoginBuckets. admit finds or creates the
 * address bucket, plus the account bucket when an account is named and the address is not known.
 * It takes one token from each inside one locked change. settle later gives the token back on
 * success or keeps it on failure, and lowers the held count. Tokens refill steadily at one per
 * refill_ms, up to attempts.
 */
#include "login_limiter.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::int64_t second_ms = 1000;

} // namespace

LoginLimiter::LoginLimiter(LoginBuckets& buckets, int attempts, std::int64_t refill_ms)
    : buckets_(buckets), attempts_(std::max(1, attempts)),
      refill_ms_(std::max<std::int64_t>(1, refill_ms)) {}

double LoginLimiter::tokens_at(const LoginBucket& bucket, std::int64_t now_ms) const {
    // Refill is linear: with refill_ms 30000, a bucket at 0.5 tokens holds 2.0 after 45000 ms,
    // capped at attempts_. A clock that went backwards gains nothing.
    const double gained =
        double(std::max<std::int64_t>(0, now_ms - bucket.updated_ms)) / double(refill_ms_);
    return std::min<double>(attempts_, bucket.tokens + gained);
}

std::int64_t LoginLimiter::wait_ms(const LoginBucket& bucket, std::int64_t now_ms) const {
    const double tokens = tokens_at(bucket, now_ms);
    if (tokens >= 1.0)
        return 0;
    // Under one token, but attempts held by logins still being checked would make up the
    // difference; those may be given back soon, so the caller retries in a second.
    if (tokens + bucket.held >= 1.0)
        return second_ms;
    // Time until a whole token refills: 0.25 tokens with refill_ms 30000 waits ceil(30000 × 0.75)
    // = 22500 ms.
    return std::int64_t(std::ceil(double(refill_ms_) * (1.0 - tokens)));
}

LoginBucket LoginLimiter::made(double tokens, int held, std::int64_t now_ms) const {
    const double missing = std::max(0.0, attempts_ - tokens);
    return {tokens, std::max(0, held), now_ms,
            now_ms + std::int64_t(std::ceil(missing * double(refill_ms_)))};
}

LoginLimiter::Decision LoginLimiter::admit(const std::string& address, const std::string& account,
                                           bool known_address, std::int64_t now_ms) {
    Ticket ticket{{"address " + address}};
    if (!account.empty() && !known_address)
        ticket.keys.push_back("account " + account);
    Decision decision;
    const bool done = buckets_.change_login_buckets(
        ticket.keys, now_ms, [&](std::vector<std::optional<LoginBucket>>& buckets) {
            std::int64_t wait = 0;
            for (auto& bucket : buckets) {
                if (!bucket)
                    bucket = made(attempts_, 0, now_ms);
                wait = std::max(wait, wait_ms(*bucket, now_ms));
            }
            if (wait > 0) {
                decision.result = Decision::Result::refused;
                // One refusal reports the slowest bucket's wait, and never less than a second.
                decision.wait_ms = std::max(wait, second_ms);
                return false; // refused attempts take nothing
            }
            for (auto& bucket : buckets)
                bucket = made(tokens_at(*bucket, now_ms) - 1.0, bucket->held + 1, now_ms);
            decision.result = Decision::Result::allowed;
            return true;
        });
    if (!done)
        return {};
    if (decision.allowed())
        decision.ticket = std::move(ticket);
    return decision;
}

void LoginLimiter::settle(const Ticket& ticket, bool failed, std::int64_t now_ms) {
    buckets_.change_login_buckets(
        ticket.keys, now_ms, [&](std::vector<std::optional<LoginBucket>>& buckets) {
            for (auto& bucket : buckets) {
                if (!bucket)
                    continue;
                const double tokens = tokens_at(*bucket, now_ms) + (failed ? 0.0 : 1.0);
                bucket = made(std::min<double>(attempts_, tokens), bucket->held - 1, now_ms);
                if (bucket->held == 0 && bucket->full_at_ms <= now_ms)
                    bucket.reset();
            }
            return true;
        });
}
