/*
 * Reads and switches three system colour settings over two routes. Appearance uses a pair of plain
 * functions from one library; Night Shift and True Tone use a client object created for each call,
 * whose methods are fetched by exact type encoding. set() begins with value(), so whatever makes a
 * setting unreadable also stops it from being switched.
 */
#include "app/hardware/SystemColor.h"

#include <cstddef>
#include <cstdint>
#include <functional>

#include "app/hardware/PrivateObjects.h"

namespace veluna {

using namespace platform;

namespace {

constexpr auto kSkyLight = "/System/Library/PrivateFrameworks/SkyLight.framework/SkyLight";
constexpr auto kCoreBrightness = "/System/Library/PrivateFrameworks/CoreBrightness.framework/CoreBrightness";

// In these encodings the receiver is at offset 0, the selector at 8 and the first real argument at
// 16. Each string must agree with the function type its pointer is cast to below.
constexpr auto kBoolGetter = "B16@0:8";
constexpr auto kSetEnabled = "B20@0:8B16";
constexpr auto kBlueLightStatus = "B24@0:8^{?=BBBi{?={?=ii}{?=ii}}QB}16";

// The record "getBlueLightStatus:" fills: three Booleans, the mode, the schedule's two times,
// disable flags and whether Night Shift is available. Only `enabled` and `available` are read.
struct BlueLightStatus {
    bool active;
    bool enabled;
    bool sunSchedulePermitted;
    std::int32_t mode;
    std::int32_t schedule[4];
    std::uint64_t disableFlags;
    bool available;
};
// The callee writes through a bare pointer, so the layout has to agree with kBlueLightStatus:
// Booleans at 0 to 2, mode at 4, schedule at 8 to 23, flags at 24, `available` at 32, padded to
// 40.
static_assert(sizeof(BlueLightStatus) == 40 && offsetof(BlueLightStatus, enabled) == 1 &&
              offsetof(BlueLightStatus, available) == 32);

// The window server's theme functions, both or neither.
struct Theme {
    std::function<bool()> get;
    std::function<void(bool)> set;
};
std::optional<Theme> theme(const Platform& system) {
    auto skyLight = PrivateObjects::library(system, kSkyLight);
    if (!skyLight) return std::nullopt;
    auto get = system.libraries->symbol(*skyLight, "SLSGetAppearanceThemeLegacy");
    auto set = system.libraries->symbol(*skyLight, "SLSSetAppearanceThemeLegacy");
    // A missing symbol becomes a null pointer and thus an empty std::function, which the next line
    // detects.
    Theme out{get ? get->as<bool()>() : nullptr, set ? set->as<void(bool)>() : nullptr};
    if (!out.get || !out.set) return std::nullopt;
    return out;
}

// A fresh brightness client for Night Shift or True Tone, only once the library is open.
ObjectRef client(const Platform& system, SystemColor color) {
    if (!PrivateObjects::library(system, kCoreBrightness)) return nullptr;
    return PrivateObjects::newInstance(system, color == SystemColor::nightShift ? "CBBlueLightClient"
                                                                                : "CBTrueToneClient");
}

} // namespace

std::optional<bool> SystemColor::readBool(const ObjectRuntime& runtime, const Selector& selector,
                                          Object& object) {
    auto imp = PrivateObjects::method(runtime, object, selector, kBoolGetter);
    auto call = imp ? imp->as<bool(Object&, const Selector&)>() : nullptr;
    if (!call) return std::nullopt;
    return call(object, selector);
}

std::optional<bool> SystemColor::value(const Platform& system) const {
    if (value_ == appearance) {
        auto t = theme(system);
        if (!t) return std::nullopt;
        return t->get();
    }
    auto c = client(system, *this);
    if (!c) return std::nullopt;
    if (value_ == trueTone) {
        // Support is asked first, so that a display without True Tone reads as unavailable instead
        // of off.
        if (readBool(*system.runtime, "supported", *c) != true) return std::nullopt;
        return readBool(*system.runtime, "enabled", *c);
    }
    const Selector selector = "getBlueLightStatus:";
    auto imp = PrivateObjects::method(*system.runtime, *c, selector, kBlueLightStatus);
    auto call = imp ? imp->as<bool(Object&, const Selector&, void*)>() : nullptr;
    if (!call) return std::nullopt;
    // Zeroed first, so fields the call leaves untouched read as false. The call must report
    // success and the record must say available before `enabled` counts.
    BlueLightStatus status{};
    if (!call(*c, selector, &status) || !status.available) return std::nullopt;
    return status.enabled;
}

bool SystemColor::set(const Platform& system, bool on) const {
    // Checks that a state could be read, not what it is: a setting that is off gives an optional
    // holding false and passes.
    if (!value(system)) return false;
    if (value_ == appearance) {
        auto t = theme(system);
        if (!t) return false;
        t->set(on);
        return t->get() == on; // the switch counts only when it reads back
    }
    auto c = client(system, *this);
    if (!c) return false;
    const Selector selector = "setEnabled:";
    auto imp = PrivateObjects::method(*system.runtime, *c, selector, kSetEnabled);
    auto call = imp ? imp->as<bool(Object&, const Selector&, bool)>() : nullptr;
    // Here the method's own Boolean result decides; unlike appearance, the state is not read back.
    return call && call(*c, selector, on);
}

} // namespace veluna
