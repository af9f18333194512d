/*
 * Each added task waits in a map under its due time and a running number, and its flag goes back
 * as the cancel handle. Cancelling only sets the atomic flag. The map has no lock, so the queue's
 * own methods must not run at the same time.
 */
#pragma once
// Delayed one-shot tasks ordered by due time, then by the order they were added.

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "veluna/platform/Scheduler.h"

namespace veluna {

class TimerQueue {
public:
    struct Flag final : Cancellable {
        std::atomic<bool> cancelled{false};
        void cancel() override { cancelled = true; }
    };

    CancelHandle add(TimePoint due, Task task) {
        auto flag = std::make_shared<Flag>();
        // The number keeps keys unique, so timers due at the same instant are all stored.
        timers_.emplace(std::pair{due, next_++}, Entry{std::move(task), flag});
        return flag;
    }
    std::optional<TimePoint> nextDue() {
        dropCancelled();
        if (timers_.empty()) return std::nullopt;
        return timers_.begin()->first.first;
    }
    // Removes and returns the earliest timer due at or before `now`.
    std::optional<std::pair<TimePoint, Task>> takeDue(TimePoint now) {
        dropCancelled();
        if (timers_.empty() || timers_.begin()->first.first > now) return std::nullopt;
        auto node = timers_.extract(timers_.begin());
        return std::pair{node.key().first, std::move(node.mapped().task)};
    }
    bool empty() {
        dropCancelled();
        return timers_.empty();
    }

private:
    struct Entry {
        Task task;
        std::shared_ptr<Flag> flag;
    };
    void dropCancelled() {
        // A cancelled timer behind a live one stays stored until it reaches the front, which is
        // the only place the callers look.
        while (!timers_.empty() && timers_.begin()->second.flag->cancelled)
            timers_.erase(timers_.begin());
    }
    std::map<std::pair<TimePoint, std::uint64_t>, Entry> timers_;
    std::uint64_t next_ = 0;
};

} // namespace veluna
