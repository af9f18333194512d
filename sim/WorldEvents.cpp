// The World façade: fault points and world events that tests set off.
#include <algorithm>

#include "sim/WorldImpl.h"

namespace veluna::sim {

using namespace platform;
using world::EventBatch;

// Like the setters below, records the fault in the shared state under the lock; nothing fails
// until a later call meets it.
void World::failNext(Step step, ErrorCode code, int times) {
    std::lock_guard lock(impl_->mutex);
    impl_->state.faults.failNext(step, code, times);
}
void World::setNotSticking(const std::string& uuid, bool on) {
    std::lock_guard lock(impl_->mutex);
    impl_->state.faults.setNotSticking(uuid, on);
}
// The arguments change places: callers give the switch first, the fault table takes the UUID
// first.
void World::refuseCustomProfiles(bool on, const std::string& uuid) {
    std::lock_guard lock(impl_->mutex);
    impl_->state.faults.refuseProfiles(uuid, on);
}
void World::refuseVirtualDisplayCreation(bool on) {
    std::lock_guard lock(impl_->mutex);
    impl_->state.faults.refuseCreation = on;
}
void World::refuseVirtualDisplaySettings(bool on) {
    std::lock_guard lock(impl_->mutex);
    impl_->state.faults.refuseSettings = on;
}

void World::holdPowerChanges(bool on) {
    std::lock_guard lock(impl_->mutex);
    // Changed before landDue runs, so that the release already counts when due requests are
    // landed.
    impl_->state.power.hold(on);
    if (!on) impl_->landDue(); // those already due
}
// Unlike the release above, does not go through landDue. The requests leave the queue first, and
// the result is how many were taken, 0 when none were waiting.
int World::landPowerChanges() {
    std::lock_guard lock(impl_->mutex);
    auto requests = impl_->state.power.takeAll();
    impl_->land(requests);
    return static_cast<int>(requests.size());
}

bool World::unplug(const std::string& uuid) {
    std::lock_guard lock(impl_->mutex);
    // The desk puts its events in the batch that change supplies, and the lambda's result becomes
    // the result of the call.
    return impl_->change([&](EventBatch& batch) { return impl_->state.desk.unplug(uuid, batch); });
}
std::optional<DisplayID> World::replug(const std::string& uuid, bool keepID) {
    std::lock_guard lock(impl_->mutex);
    return impl_->change([&](EventBatch& batch) { return impl_->state.desk.replug(uuid, keepID, batch); });
}
void World::setRotation(const std::string& uuid, double degrees) {
    std::lock_guard lock(impl_->mutex);
    impl_->change([&](EventBatch& batch) {
        impl_->state.desk.rotate(uuid, degrees, batch);
        // The lambda must give change a result; rotation has none to report, so it is a constant
        // and the caller drops it.
        return true;
    });
}

void World::sleep() {
    std::lock_guard lock(impl_->mutex);
    impl_->state.power.sleep();
}
void World::wake() {
    std::lock_guard lock(impl_->mutex);
    // Waking can yield several bursts, delivered in the order given.
    for (auto& burst : impl_->state.power.wake(impl_->state.desk))
        impl_->delivery.deliver(std::move(burst));
}

} // namespace veluna::sim
