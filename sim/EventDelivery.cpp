/*
 * Passes bursts to a run loop on one thread and counts them in and out, so that `flush` can wait
 * by comparing two numbers. Callbacks run under `callbacksMutex_` but not under `countMutex_`, so
 * one may itself call `deliver`.
 */
#include "sim/EventDelivery.h"

namespace veluna::sim {

EventDelivery::EventDelivery() : thread_([this] { loop_.run(); }) {}

void EventDelivery::stop() {
    // Makes a second call harmless, as when the destructor follows an explicit `stop`.
    if (!thread_.joinable()) return;
    // Queued behind what is already posted, so that it also works before the loop has started.
    loop_.post([this] { loop_.quit(0); });
    thread_.join();
}

void EventDelivery::deliver(world::Burst burst) {
    {
        std::lock_guard lock(countMutex_);
        ++queued_;
    }
    loop_.post([this, burst = std::move(burst)] {
        {
            std::lock_guard calls(callbacksMutex_);
            callbacks_.run(burst);
        }
        {
            std::lock_guard lock(countMutex_);
            ++done_;
        }
        delivered_.notify_all();
    });
}

void EventDelivery::flush() {
    std::unique_lock lock(countMutex_);
    // Fixed before waiting, so bursts queued later do not prolong the wait.
    auto target = queued_;
    delivered_.wait(lock, [&] { return done_ >= target; });
}

platform::CallbackToken EventDelivery::add(world::Identity owner,
                                           platform::ReconfigurationCallback callback) {
    std::lock_guard calls(callbacksMutex_);
    return callbacks_.add(owner, std::move(callback));
}

void EventDelivery::remove(world::Identity owner, platform::CallbackToken token) {
    std::lock_guard calls(callbacksMutex_);
    callbacks_.remove(owner, token);
}

void EventDelivery::removeOwnedBy(world::Identity owner) {
    std::lock_guard calls(callbacksMutex_);
    callbacks_.removeOwnedBy(owner);
}

} // namespace veluna::sim
