#pragma once
// Where the login limiter keeps its counts: in the database, so that every
// server process sharing it counts the same guesses.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct LoginBucket {
    double tokens = 0; // attempts left at updated_ms
    int held = 0;      // attempts taken by logins still being checked
    std::int64_t updated_ms = 0;
    // When the bucket holds every attempt again; a bucket is forgotten from
    // then on, as it tells nothing a new one would not.
    std::int64_t full_at_ms = 0;
};

class LoginBuckets {
public:
    virtual ~LoginBuckets() = default;

    // The buckets of the keys (nothing for a key without one), locked
    // against every other change until the function returns; when it
    // returns true, what it leaves is kept (nothing: the bucket is
    // forgotten), otherwise the buckets stay as they were. Buckets that are
    // full again by now_ms are forgotten on the way. False, with nothing
    // kept, when the database fails.
    using Change = std::function<bool(std::vector<std::optional<LoginBucket>>&)>;
    virtual bool change_login_buckets(const std::vector<std::string>& keys, std::int64_t now_ms,
                                      const Change& change) = 0;
};
