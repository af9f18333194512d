#pragma once
// The reconfiguration flags one change raises, per display. A batch is delivered as one burst:
// a begin-configuration event for every display it names, then each display's own flags.

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "veluna/platform/DisplayServices.h"

namespace veluna::sim::world {

using Event = std::pair<platform::DisplayID, std::uint32_t>;
using Burst = std::vector<Event>;

// The burst of these events, in their order.
inline Burst burstOf(const std::vector<Event>& events) {
    Burst burst;
    for (const auto& [id, flags] : events)
        burst.emplace_back(id, platform::kDisplayBeginConfigurationFlag);
    burst.insert(burst.end(), events.begin(), events.end());
    return burst;
}

class EventBatch {
public:
    void add(platform::DisplayID id, std::uint32_t flags) { flags_[id] |= flags; }
    void erase(platform::DisplayID id) { flags_.erase(id); }
    bool empty() const { return flags_.empty(); }
    // Displays in ID order.
    Burst burst() const { return burstOf({flags_.begin(), flags_.end()}); }

private:
    std::map<platform::DisplayID, std::uint32_t> flags_;
};

} // namespace veluna::sim::world
