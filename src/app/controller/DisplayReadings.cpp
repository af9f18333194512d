/*
 * Stands in for the platform's display queries and screens, answering from a cache and asking the
 * real services only on the first request. Code handed the substituted platform needs no change:
 * its queries arrive here, go through one shared helper and are kept per display ID. Configuration
 * calls are forwarded too, but drop the whole cache on the way. The const queries write to mutable
 * caches without a lock, so one instance must not be used from several threads at once.
 */
#include "app/controller/DisplayReadings.h"

namespace veluna {

using namespace platform;

// The real services are taken from `system`, not from the copy, whose pointers are redirected to
// this object; reading them from the copy afterwards would make each query call itself. A platform
// without screens keeps its null pointer, so callers can still tell that there are none.
DisplayReadings::DisplayReadings(const Platform& system)
    : platform_(system), displays_(*system.displays), screens_(system.screens) {
    platform_.displays = this;
    if (screens_) platform_.screens = this;
}

// An empty slot means "not asked yet", which is why queries that may have no answer use a nested
// optional. If a display has no UUID, the first call stores an engaged slot holding none, and the
// second returns that none without asking the system again.
template <class T>
T DisplayReadings::once(DisplayID d, std::optional<T> Answers::*slot,
                        T (DisplayServices::*ask)(DisplayID) const) const {
    auto& answer = answers_[d].*slot;
    if (!answer) answer = (displays_.*ask)(d);
    return *answer;
}

// Relies on the field in Answers having the same name as the query, so a new cached query needs a
// field named after it.
#define VELUNA_ONCE(member) once(d, &Answers::member, &DisplayServices::member)

std::expected<std::vector<DisplayID>, ErrorCode> DisplayReadings::onlineDisplayList() const {
    // A failure is stored like a list, so later calls return the same error until a change clears
    // it.
    if (!online_) online_ = displays_.onlineDisplayList();
    return *online_;
}
bool DisplayReadings::isOnline(DisplayID d) const {
    return VELUNA_ONCE(isOnline);
}
bool DisplayReadings::isActive(DisplayID d) const {
    return VELUNA_ONCE(isActive);
}
bool DisplayReadings::isBuiltin(DisplayID d) const {
    return VELUNA_ONCE(isBuiltin);
}
bool DisplayReadings::isMain(DisplayID d) const {
    return VELUNA_ONCE(isMain);
}
DisplayID DisplayReadings::mirrorsDisplay(DisplayID d) const {
    return VELUNA_ONCE(mirrorsDisplay);
}
bool DisplayReadings::isInMirrorSet(DisplayID d) const {
    return VELUNA_ONCE(isInMirrorSet);
}
Rect DisplayReadings::bounds(DisplayID d) const {
    return VELUNA_ONCE(bounds);
}
std::int64_t DisplayReadings::pixelsWide(DisplayID d) const {
    return VELUNA_ONCE(pixelsWide);
}
std::int64_t DisplayReadings::pixelsHigh(DisplayID d) const {
    return VELUNA_ONCE(pixelsHigh);
}
std::optional<DisplayMode> DisplayReadings::currentMode(DisplayID d) const {
    return VELUNA_ONCE(currentMode);
}
std::optional<std::vector<DisplayMode>> DisplayReadings::allModes(DisplayID d) const {
    return VELUNA_ONCE(allModes);
}
std::uint32_t DisplayReadings::vendorNumber(DisplayID d) const {
    return VELUNA_ONCE(vendorNumber);
}
std::uint32_t DisplayReadings::modelNumber(DisplayID d) const {
    return VELUNA_ONCE(modelNumber);
}
std::uint32_t DisplayReadings::serialNumber(DisplayID d) const {
    return VELUNA_ONCE(serialNumber);
}
SizeMM DisplayReadings::screenSize(DisplayID d) const {
    return VELUNA_ONCE(screenSize);
}
double DisplayReadings::rotation(DisplayID d) const {
    return VELUNA_ONCE(rotation);
}
std::optional<std::string> DisplayReadings::uuid(DisplayID d) const {
    return VELUNA_ONCE(uuid);
}
std::optional<Bytes> DisplayReadings::colorSpaceICCData(DisplayID d) const {
    return VELUNA_ONCE(colorSpaceICCData);
}

#undef VELUNA_ONCE

std::vector<Screen> DisplayReadings::screens() const {
    if (!screenList_) screenList_ = screens_->screens();
    return *screenList_;
}

// Forgets everything rather than one display's answers, since a change to one display can alter
// others, such as their origins or which is main. Clearing comes before the forwarded call, so the
// next query after it asks the system again.
DisplayServices& DisplayReadings::changing() {
    answers_.clear();
    online_.reset();
    screenList_.reset();
    return displays_;
}

std::expected<ConfigRef, ErrorCode> DisplayReadings::beginConfiguration() {
    return changing().beginConfiguration();
}
ErrorCode DisplayReadings::configureDisplayWithDisplayMode(ConfigRef c, DisplayID d, const DisplayMode& m) {
    return changing().configureDisplayWithDisplayMode(c, d, m);
}
ErrorCode DisplayReadings::configureDisplayOrigin(ConfigRef c, DisplayID d, std::int32_t x, std::int32_t y) {
    return changing().configureDisplayOrigin(c, d, x, y);
}
ErrorCode DisplayReadings::configureDisplayMirrorOfDisplay(ConfigRef c, DisplayID d, DisplayID master) {
    return changing().configureDisplayMirrorOfDisplay(c, d, master);
}
ErrorCode DisplayReadings::completeConfiguration(ConfigRef c, ConfigureOption option) {
    return changing().completeConfiguration(c, option);
}
ErrorCode DisplayReadings::cancelConfiguration(ConfigRef c) {
    return changing().cancelConfiguration(c);
}
// Registering or removing a callback changes no display, so both go straight to the real services
// and leave the cache alone.
CallbackToken DisplayReadings::registerReconfigurationCallback(ReconfigurationCallback cb) {
    return displays_.registerReconfigurationCallback(std::move(cb));
}
void DisplayReadings::removeReconfigurationCallback(CallbackToken t) {
    displays_.removeReconfigurationCallback(t);
}

} // namespace veluna
