#pragma once
// User defaults held in memory (tests, and processes that must not touch the user's settings).

#include <mutex>

#include "veluna/platform/Defaults.h"

namespace veluna {

class MemoryDefaults final : public Defaults {
public:
    std::optional<Value> value(const std::string& key) const override {
        std::lock_guard lock(mutex_);
        auto it = values_.find(key);
        if (it == values_.end()) return std::nullopt;
        return it->second;
    }
    void set(const std::string& key, Value value) override {
        std::lock_guard lock(mutex_);
        values_[key] = std::move(value);
    }
    void remove(const std::string& key) override {
        std::lock_guard lock(mutex_);
        values_.erase(key);
    }

private:
    mutable std::mutex mutex_;
    std::map<std::string, Value> values_;
};

} // namespace veluna
