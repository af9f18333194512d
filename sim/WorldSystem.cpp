// The World façade: audio, appearance, the system's version, colour adaptation and the display panels.
#include "sim/WorldImpl.h"
#include "sim/world/DisplayPanel.h"

namespace veluna::sim {

using namespace platform;
using world::EventBatch;

// Returned by value, so the caller's list is a copy made under the lock and later changes to the
// state do not reach it.
std::vector<LibraryDescription> World::libraries() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->state.libraries;
}

std::expected<bool, OSStatus> World::isPropertySettable(AudioObjectID object,
                                                        const AudioPropertyAddress& a) const {
    std::lock_guard lock(impl_->mutex);
    return impl_->state.audio.settable(object, a);
}
std::expected<Bytes, OSStatus> World::propertyData(AudioObjectID object,
                                                   const AudioPropertyAddress& a) const {
    std::lock_guard lock(impl_->mutex);
    return impl_->state.audio.data(object, a);
}
// The identity is unnamed and goes no further, so the audio state is not told who made the change.
// No display event batch is involved either.
OSStatus World::setPropertyData(Identity, AudioObjectID object, const AudioPropertyAddress& a,
                                const Bytes& data) {
    std::lock_guard lock(impl_->mutex);
    return impl_->state.audio.set(object, a, data);
}

bool World::darkAppearance() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->state.appearance.dark();
}
bool World::reduceMotion() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->state.appearance.reduceMotion();
}
std::string World::operatingSystemVersion() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->state.systemVersion;
}
bool World::setDarkAppearance(Identity, bool dark) {
    std::lock_guard lock(impl_->mutex);
    return impl_->state.appearance.set(dark);
}
// Set under the same lock as `setDarkAppearance`, so the switch cannot flip in the middle of a
// change.
void World::refuseAppearanceChanges(bool on) {
    std::lock_guard lock(impl_->mutex);
    impl_->state.appearance.refused = on;
}

// The desk is passed along with the adaptation state, and one lock covers both, so the answer
// reflects a single moment.
AdaptationState World::adaptation(Adaptation which) const {
    std::lock_guard lock(impl_->mutex);
    return impl_->state.adaptation.state(which, impl_->state.desk);
}
bool World::setAdaptation(Identity, Adaptation which, bool enabled) {
    std::lock_guard lock(impl_->mutex);
    return impl_->state.adaptation.set(which, enabled, impl_->state.desk);
}

std::optional<PanelState> World::displayPanel(DisplayID d) const {
    std::lock_guard lock(impl_->mutex);
    return world::DisplayPanel::of(impl_->state.desk, d);
}
// `change` needs the lock already held, because it delivers the batch itself. It runs the rule,
// normalises the desk, raises the collected events and then hands back the rule's result. Editing
// the desk outside it would skip the last two steps.
bool World::setPreferHDRModes(Identity, DisplayID d, bool on) {
    std::lock_guard lock(impl_->mutex);
    auto& s = impl_->state;
    return impl_->change(
        [&](EventBatch& batch) { return world::DisplayPanel::preferHDR(s.desk, s.ledger, d, on, batch); });
}
// Takes the same path as `setPreferHDRModes`, but the rule needs no ledger. The desk is normalised
// even when the rule returns false; if the batch is still empty after that, nothing is delivered.
bool World::setPanelOrientation(Identity, DisplayID d, std::int32_t degrees) {
    std::lock_guard lock(impl_->mutex);
    return impl_->change(
        [&](EventBatch& batch) { return world::DisplayPanel::orient(impl_->state.desk, d, degrees, batch); });
}

} // namespace veluna::sim
