#pragma once
// The reconfiguration callbacks of one or more process identities. Running a burst calls each
// callback registered when it began, skipping one removed meanwhile (a callback may remove itself
// or another); whoever runs it keeps removal waiting while it runs.

#include <map>

#include "sim/world/Display.h"
#include "sim/world/EventBatch.h"

namespace veluna::sim::world {

class CallbackList {
public:
    platform::CallbackToken add(Identity owner, platform::ReconfigurationCallback callback) {
        auto token = next_++;
        entries_[token] = {owner, std::move(callback)};
        return token;
    }
    // Only the identity that registered a callback removes it.
    void remove(Identity owner, platform::CallbackToken token) {
        if (auto it = entries_.find(token); it != entries_.end() && it->second.owner == owner)
            entries_.erase(it);
    }
    void removeOwnedBy(Identity owner) {
        std::erase_if(entries_, [&](const auto& entry) { return entry.second.owner == owner; });
    }
    void run(const Burst& burst) const {
        auto snapshot = entries_;
        for (const auto& [id, flags] : burst)
            for (const auto& [token, entry] : snapshot)
                if (entries_.contains(token)) entry.callback(id, flags);
    }

private:
    struct Entry {
        Identity owner = 0;
        platform::ReconfigurationCallback callback;
    };
    std::map<platform::CallbackToken, Entry> entries_;
    platform::CallbackToken next_ = 1;
};

} // namespace veluna::sim::world
