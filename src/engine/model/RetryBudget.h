#pragma once
// A per-display failure counter with a limit, which stops automatic retries. Keys are display UUIDs.

#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <string>

namespace veluna {

class RetryBudget {
public:
    explicit RetryBudget(std::int64_t limit) : limit_(limit) {}

    std::int64_t limit() const { return limit_; }

    // True while the key has failed fewer times than the limit.
    bool allows(const std::string& key) const {
        auto it = failures_.find(key);
        return (it == failures_.end() ? 0 : it->second) < limit_;
    }
    void recordFailure(const std::string& key) {
        auto& count = failures_[key];
        if (count < std::numeric_limits<std::int64_t>::max()) ++count;
    }
    void reset(const std::string& key) { failures_.erase(key); }
    // Forgets every key not in `only` (the displays still connected).
    void keep(const std::set<std::string>& only) {
        std::erase_if(failures_, [&](const auto& entry) { return !only.contains(entry.first); });
    }

private:
    std::int64_t limit_;
    std::map<std::string, std::int64_t> failures_;
};

} // namespace veluna
