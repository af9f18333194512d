#pragma once
// Display power and machine sleep. A completed power change lands a while later, on the clock the
// world is given; until then the display keeps its state. A known display that is off stays
// listed with its UUID and numbers.

#include <string>
#include <vector>

#include "sim/world/DisplayTable.h"
#include "sim/world/EventBatch.h"
#include "veluna/platform/Scheduler.h"

namespace veluna::sim::world {

class Power {
public:
    struct Request {
        std::string uuid;
        bool on = false;
        TimePoint due{};
    };

    // A newer request for the same display replaces the one still waiting.
    void request(const std::string& uuid, bool on, TimePoint due);
    // The requests due by `now`; none while held.
    std::vector<Request> takeDue(TimePoint now);
    std::vector<Request> takeAll();
    // Held requests wait for `takeAll()` instead of their time.
    void hold(bool on) { held_ = on; }
    // What a landed request does to its display.
    static void land(DisplayTable& desk, const Request& request, EventBatch& batch);

    void sleep() { asleep_ = true; }
    bool asleep() const { return asleep_; }
    // External monitors are enumerated again on wake: a burst that removes them, then one that
    // adds them (same IDs); none without any.
    std::vector<Burst> wake(const DisplayTable& desk);

private:
    std::vector<Request> pending_;
    bool held_ = false, asleep_ = false;
};

} // namespace veluna::sim::world
