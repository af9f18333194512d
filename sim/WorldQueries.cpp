// The World façade: queries, safe from any thread.
#include <algorithm>

#include "sim/WorldImpl.h"

namespace veluna::sim {

using namespace platform;

// A fault held for this step is returned in place of the list, before the desk is consulted.
std::expected<std::vector<DisplayID>, ErrorCode> World::onlineDisplayList() const {
    std::lock_guard lock(impl_->mutex);
    if (auto fault = impl_->state.faults.take(Step::onlineList)) return std::unexpected(*fault);
    return impl_->state.desk.onlineList();
}
bool World::isOnline(DisplayID d) const {
    std::lock_guard lock(impl_->mutex);
    return impl_->state.desk.online(d) != nullptr;
}
// Sleep is one state for the whole world: while the power is asleep no display is active, though
// each may still be online.
bool World::isActive(DisplayID d) const {
    std::lock_guard lock(impl_->mutex);
    return impl_->state.desk.online(d) && !impl_->state.power.asleep();
}
// `ofKnown` takes the lock itself, and `std::mutex` is not recursive, so callers must not hold it.
// It looks among connected displays, so one that is powered off still answers.
bool World::isBuiltin(DisplayID d) const {
    return impl_->ofKnown(d, &world::Display::builtin, false);
}
bool World::isMain(DisplayID d) const {
    std::lock_guard lock(impl_->mutex);
    return impl_->state.desk.online(d) && d == impl_->state.desk.main();
}
// A display that is not online gives `kNullDisplay`, not an error.
DisplayID World::mirrorsDisplay(DisplayID d) const {
    std::lock_guard lock(impl_->mutex);
    const auto* x = impl_->state.desk.online(d);
    return x ? x->mirrorOf : kNullDisplay;
}
bool World::isInMirrorSet(DisplayID d) const {
    std::lock_guard lock(impl_->mutex);
    return impl_->state.desk.isInMirrorSet(d);
}
Rect World::bounds(DisplayID d) const {
    std::lock_guard lock(impl_->mutex);
    const auto* x = impl_->state.desk.online(d);
    return x ? impl_->state.desk.boundsOf(*x) : Rect{};
}
// The size comes from the current mode, through a helper that locks for itself; without a current
// mode it is 0.
std::int64_t World::pixelsWide(DisplayID d) const {
    return impl_->ofCurrentMode(d, &DisplayMode::pixelWidth);
}
std::int64_t World::pixelsHigh(DisplayID d) const {
    return impl_->ofCurrentMode(d, &DisplayMode::pixelHeight);
}
std::optional<DisplayMode> World::currentMode(DisplayID d) const {
    std::lock_guard lock(impl_->mutex);
    const DisplayMode* m = impl_->state.desk.currentOf(d);
    if (!m) return std::nullopt;
    // Copied while the lock is held, since `m` points into the state. The copy is then stamped
    // with the ID that was asked for, leaving the stored mode untouched.
    DisplayMode out = *m;
    out.displayID = d;
    return out;
}
std::optional<std::vector<DisplayMode>> World::allModes(DisplayID d) const {
    std::lock_guard lock(impl_->mutex);
    const auto* x = impl_->state.desk.online(d);
    // No value means the display is not online; an online display without modes gives an empty
    // list instead.
    if (!x) return std::nullopt;
    auto out = x->modes;
    for (auto& m : out)
        m.displayID = d;
    return out;
}
std::uint32_t World::vendorNumber(DisplayID d) const {
    return impl_->ofKnown(d, &world::Display::vendor, 0u);
}
std::uint32_t World::modelNumber(DisplayID d) const {
    return impl_->ofKnown(d, &world::Display::model, 0u);
}
std::uint32_t World::serialNumber(DisplayID d) const {
    return impl_->ofKnown(d, &world::Display::serial, 0u);
}
SizeMM World::screenSize(DisplayID d) const {
    return impl_->ofKnown(d, &world::Display::mm, SizeMM{});
}
double World::rotation(DisplayID d) const {
    return impl_->ofKnown(d, &world::Display::rotation, 0.0);
}
// Uses `find`, not `online`, so a connected display keeps its UUID here while powered off.
std::optional<std::string> World::uuid(DisplayID d) const {
    std::lock_guard lock(impl_->mutex);
    const auto* x = impl_->state.desk.find(d);
    if (!x) return std::nullopt;
    return x->uuid;
}
std::optional<Bytes> World::colorSpaceICCData(DisplayID d) const {
    std::lock_guard lock(impl_->mutex);
    const auto* x = impl_->state.desk.online(d);
    // Here the display must also have `colorSpaceICC` set; `displayProfileData` returns the same
    // data without that condition.
    if (!x || !x->colorSpaceICC) return std::nullopt;
    return impl_->state.colours.iccData(*x);
}
std::optional<Bytes> World::displayProfileData(DisplayID d) const {
    std::lock_guard lock(impl_->mutex);
    const auto* x = impl_->state.desk.online(d);
    if (!x) return std::nullopt;
    return impl_->state.colours.iccData(*x);
}
std::vector<Screen> World::screens() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->state.desk.screens();
}
std::expected<std::vector<DisplayID>, ErrorCode> World::displayList(std::size_t maximum) const {
    std::lock_guard lock(impl_->mutex);
    return impl_->state.desk.knownList(maximum);
}
// Must not lock: `outputModes` takes the same mutex. The count is that of the list it returns, so
// it stops at 128 (200 formats count as 128), is 0 for a built-in display, and carries the same
// errors.
std::expected<std::int32_t, ErrorCode> World::outputModeCount(DisplayID d,
                                                              std::int32_t ioDisplayModeID) const {
    auto modes = outputModes(d, ioDisplayModeID, 128);
    if (!modes) return std::unexpected(modes.error());
    return static_cast<std::int32_t>(modes->formats.size());
}
std::expected<OutputModes, ErrorCode> World::outputModes(DisplayID d, std::int32_t ioDisplayModeID,
                                                         std::int32_t capacity) const {
    std::lock_guard lock(impl_->mutex);
    const auto* x = impl_->state.desk.online(d);
    // Rejecting a capacity below 1 here also keeps the cast to `size_t` below from turning a
    // negative number into a huge one.
    if (!x || capacity < 1) return std::unexpected(kErrorIllegalArgument);
    // The mode ID is only checked against the display's modes; the formats returned belong to the
    // display and are the same for each valid ID.
    if (std::none_of(x->modes.begin(), x->modes.end(),
                     [&](const DisplayMode& m) { return m.ioDisplayModeID == ioDisplayModeID; }))
        return std::unexpected(kErrorIllegalArgument);
    OutputModes out;
    // A built-in display succeeds with no formats, but only after the arguments have passed the
    // checks above.
    if (x->builtin) return out;
    auto n = std::min<std::size_t>(x->formats.size(), static_cast<std::size_t>(capacity));
    out.formats.assign(x->formats.begin(), x->formats.begin() + static_cast<std::ptrdiff_t>(n));
    // The index must point into the shortened list. With 10 formats and a capacity of 4, n is 4:
    // active format 2 stays 2, while 6 was cut off and becomes -1.
    out.activeIndex = x->activeFormat < static_cast<std::int32_t>(n) ? x->activeFormat : -1;
    return out;
}
std::optional<DisplayProfiles> World::deviceInfo(const std::string& uuid) const {
    std::lock_guard lock(impl_->mutex);
    return impl_->state.colours.deviceInfo(uuid);
}

} // namespace veluna::sim
