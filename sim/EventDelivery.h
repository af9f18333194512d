#pragma once
// The world's own thread: it delivers each burst of reconfiguration events to the callbacks, in
// the order the bursts were raised, after their change was applied, and runs the world's delayed
// work on the real clock. Removing a callback waits while callbacks run, so none runs once its
// process has ended.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "core/RunLoop.h"
#include "sim/world/CallbackList.h"

namespace veluna::sim {

class EventDelivery {
public:
    EventDelivery();
    ~EventDelivery() { stop(); }
    EventDelivery(const EventDelivery&) = delete;
    EventDelivery& operator=(const EventDelivery&) = delete;

    // Ends the thread once the bursts already queued are delivered.
    void stop();
    void deliver(world::Burst burst);
    // Waits until every burst queued so far has been delivered (not from a callback).
    void flush();

    platform::CallbackToken add(world::Identity owner, platform::ReconfigurationCallback callback);
    void remove(world::Identity owner, platform::CallbackToken token);
    void removeOwnedBy(world::Identity owner);

    // Delayed work on the world's thread, on the real clock.
    Scheduler& clock() { return loop_; }

private:
    RunLoop loop_;
    std::recursive_mutex callbacksMutex_; // held while callbacks run
    world::CallbackList callbacks_;
    std::mutex countMutex_;
    std::condition_variable delivered_;
    std::uint64_t queued_ = 0, done_ = 0;
    std::thread thread_;
};

} // namespace veluna::sim
