/*
 * Queues power changes by display UUID and hands them out again; queueing alone changes no
 * display. A request taken with takeDue() or takeAll() has its effect when it is passed to land(),
 * which edits the table and gathers the flags.
 */
#include "sim/world/Power.h"

#include <algorithm>

namespace veluna::sim::world {

using namespace platform;

void Power::request(const std::string& uuid, bool on, TimePoint due) {
    std::erase_if(pending_, [&](const Request& p) { return p.uuid == uuid; });
    pending_.push_back({uuid, on, due});
}

std::vector<Power::Request> Power::takeDue(TimePoint now) {
    std::vector<Request> due, keep;
    // While held, every request stays queued whatever its due time; both lists keep the order of
    // the requests.
    for (auto& p : pending_)
        (!held_ && p.due <= now ? due : keep).push_back(std::move(p));
    pending_ = std::move(keep);
    return due;
}

std::vector<Power::Request> Power::takeAll() {
    return std::exchange(pending_, {});
}

void Power::land(DisplayTable& desk, const Request& request, EventBatch& batch) {
    Display* d = desk.findUUID(request.uuid);
    // A display that is unknown, disconnected or already in the requested state raises no event.
    if (!d || !d->connected || d->enabled == request.on) return;
    d->enabled = request.on;
    if (!request.on) {
        desk.unmirrorFrom(d->id, batch);
        d->mirrorOf = kNullDisplay;
        batch.add(d->id, kDisplayRemoveFlag | kDisplayDisabledFlag);
    } else {
        batch.add(d->id, kDisplayAddFlag | kDisplayEnabledFlag);
    }
}

// The table is const here: the displays stay connected and enabled, and the removal and return
// exist only as events.
std::vector<Burst> Power::wake(const DisplayTable& desk) {
    asleep_ = false;
    std::vector<Event> removed, added;
    for (const auto& d : desk.records())
        if (d.connected && d.enabled && !d.builtin && !d.owner) {
            removed.emplace_back(d.id, kDisplayRemoveFlag);
            added.emplace_back(d.id, kDisplayAddFlag);
        }
    if (removed.empty()) return {};
    return {burstOf(removed), burstOf(added)};
}

} // namespace veluna::sim::world
