#pragma once
// The World façade's insides, shared by its source files only: the state under its one lock and
// the thread that delivers the events the state raises.

#include <memory>
#include <mutex>
#include <vector>

#include "sim/EventDelivery.h"
#include "sim/World.h"
#include "sim/world/State.h"

namespace veluna::sim {

struct World::Impl {
    Impl(const WorldDescription& spec, Options options) : state(spec), options(options) {}

    Scheduler& clock() { return options.powerClock ? *options.powerClock : delivery.clock(); }
    Scheduler* monitorClock = nullptr; // none: the world's thread's clock
    // Called with `mutex` held; the events follow on the world's thread.
    void raise(const world::EventBatch& batch) {
        if (!batch.empty()) delivery.deliver(batch.burst());
    }
    void land(const std::vector<world::Power::Request>& requests) {
        world::EventBatch batch;
        for (const auto& r : requests)
            world::Power::land(state.desk, r, batch);
        state.desk.normalise(batch);
        raise(batch);
    }
    void landDue() { land(state.power.takeDue(clock().now())); }
    // The display table's rules after a change to it, then its events.
    template <class Rule> auto change(Rule&& rule) {
        world::EventBatch batch;
        auto result = rule(batch);
        state.desk.normalise(batch);
        raise(batch);
        return result;
    }

    // A field of a connected display (powered on or not), or `fallback`.
    template <class T> T ofKnown(platform::DisplayID d, T world::Display::*field, T fallback) {
        std::lock_guard lock(mutex);
        const auto* x = state.desk.find(d);
        return x ? x->*field : fallback;
    }
    // A field of an online display's current mode, or 0.
    template <class T> T ofCurrentMode(platform::DisplayID d, T platform::DisplayMode::*field) {
        std::lock_guard lock(mutex);
        const auto* m = state.desk.currentOf(d);
        return m ? m->*field : T{};
    }

    std::mutex mutex; // the state
    world::State state;
    Options options;
    EventDelivery delivery; // last: its thread ends before the state goes
};

} // namespace veluna::sim
