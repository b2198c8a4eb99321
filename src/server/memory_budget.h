#pragma once
// Bounds the memory that large request and reply bodies hold at once, over
// all connections together: each takes its share before it grows, and a
// request that finds the budget spent is asked to come back later.

#include <atomic>
#include <cstddef>
#include <utility>

class MemoryBudget {
public:
    explicit MemoryBudget(std::size_t bytes) : left_(bytes) {}

    // A share of the budget, given back when it ends.
    class Share {
    public:
        Share() = default;
        Share(Share&& other) noexcept
            : budget_(std::exchange(other.budget_, nullptr)), bytes_(other.bytes_) {}
        Share& operator=(Share&& other) noexcept {
            if (this != &other) {
                release();
                budget_ = std::exchange(other.budget_, nullptr);
                bytes_ = other.bytes_;
            }
            return *this;
        }
        ~Share() { release(); }

        std::size_t bytes() const { return budget_ ? bytes_ : 0; }
        // Grows the share; false, leaving it as it was, when the budget is spent.
        bool grow(MemoryBudget& budget, std::size_t more) {
            if (budget_ && budget_ != &budget)
                return false;
            if (!budget.take(more))
                return false;
            budget_ = &budget;
            bytes_ += more;
            return true;
        }

    private:
        void release() {
            if (budget_)
                budget_->left_ += bytes_;
            budget_ = nullptr;
            bytes_ = 0;
        }
        MemoryBudget* budget_ = nullptr;
        std::size_t bytes_ = 0;
    };

    std::size_t left() const { return left_; }

private:
    bool take(std::size_t bytes) {
        std::size_t left = left_.load();
        do {
            if (left < bytes)
                return false;
        } while (!left_.compare_exchange_weak(left, left - bytes));
        return true;
    }

    std::atomic<std::size_t> left_;
};
