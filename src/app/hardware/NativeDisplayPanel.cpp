/*
 * Wraps the display objects of a private framework and calls their methods through the object
 * runtime. connected() opens the library, asks its manager for the displays and indexes them by
 * ID. Typed calls go through get() and put(), which have implementation() compare the method's
 * signature before its pointer is cast. HDR and rotation setters first run their getter, which
 * doubles as the test that the feature exists.
 */
#include "app/hardware/NativeDisplayPanel.h"

#include "app/hardware/PrivateObjects.h"

namespace veluna {

using namespace platform;

namespace {
constexpr auto kMonitorPanel = "/System/Library/PrivateFrameworks/MonitorPanel.framework/MonitorPanel";
} // namespace

std::map<DisplayID, NativeDisplayPanel> NativeDisplayPanel::connected(const Platform& system) {
    std::map<DisplayID, NativeDisplayPanel> out;
    // The library has to be open before its class can be looked up by name.
    if (!PrivateObjects::library(system, kMonitorPanel)) return out;
    auto manager = PrivateObjects::newInstance(system, "MPDisplayMgr");
    if (!manager || !system.runtime->respondsTo(*manager, "displays")) return out;
    auto result = system.runtime->perform(*manager, "displays");
    manager.reset(); // the display objects live on their own
    const auto* list = std::get_if<std::vector<ObjectRef>>(&result);
    if (!list) return out;
    for (const auto& object : *list) {
        if (!object) continue;
        NativeDisplayPanel panel(object, *system.runtime);
        auto id = panel.get<std::int32_t>("displayID", "i");
        // An object whose ID cannot be read has no key and is left out; if two report the same ID,
        // the later one replaces the earlier.
        if (!id) continue;
        out.insert_or_assign(static_cast<DisplayID>(*id), std::move(panel));
    }
    return out;
}

std::optional<NativeDisplayPanel::Implementation>
NativeDisplayPanel::implementation(const Selector& selector, std::string_view returns,
                                   std::optional<std::string_view> argument) const {
    auto method = runtime_->instanceMethod(runtime_->classOf(*object), selector);
    if (!method) return std::nullopt;
    // The runtime counts the receiver and the selector as arguments, so a getter has 2 and a
    // one-value setter 3, and the value itself is argument 2.
    if (runtime_->numberOfArguments(*method) != (argument ? 3u : 2u)) return std::nullopt;
    if (runtime_->returnType(*method) != returns) return std::nullopt;
    if (argument && runtime_->argumentType(*method, 2) != *argument) return std::nullopt;
    return Implementation{selector, runtime_->implementation(*method)};
}

// R has to be the C++ type that `returns` encodes, such as bool for "B": only the encoding is
// compared with the method, and the cast relies on the caller's pairing.
template <class R>
std::optional<R> NativeDisplayPanel::get(const Selector& selector, std::string_view returns) const {
    auto imp = implementation(selector, returns);
    auto call = imp ? imp->function.as<R(Object&, const Selector&)>() : nullptr;
    if (!call) return std::nullopt;
    return call(*object, imp->selector);
}

// A must likewise match the `argument` encoding, and the method must return void. True means the
// call was made, not that the setting took effect.
template <class A>
bool NativeDisplayPanel::put(const Selector& selector, std::string_view argument, A value) const {
    auto imp = implementation(selector, "v", argument);
    auto call = imp ? imp->function.as<void(Object&, const Selector&, A)>() : nullptr;
    if (!call) return false;
    call(*object, imp->selector, value);
    return true;
}

std::optional<std::string> NativeDisplayPanel::name() const {
    if (!runtime_->respondsTo(*object, "displayName")) return std::nullopt;
    auto result = runtime_->perform(*object, "displayName");
    if (const auto* text = std::get_if<std::string>(&result)) return *text;
    return std::nullopt;
}

std::optional<bool> NativeDisplayPanel::hdr() const {
    // Comparing with true rejects both a false answer and a missing getter. The setter is looked
    // up as well, so a preference that could not be changed is reported as unavailable.
    if (get<bool>("hasHDRModes", "B") != true || !implementation("setPreferHDRModes:", "v", "B"))
        return std::nullopt;
    return get<bool>("preferHDRModes", "B");
}

bool NativeDisplayPanel::setHDR(bool on) const {
    // hdr() is tested for having a value, not for being true: a display with HDR currently off
    // still passes and can be turned on.
    return hdr() && put<bool>("setPreferHDRModes:", "B", on);
}

std::optional<std::int32_t> NativeDisplayPanel::rotation() const {
    if (get<bool>("canChangeOrientation", "B") != true || !implementation("setOrientation:", "v", "i"))
        return std::nullopt;
    return get<std::int32_t>("orientation", "i");
}

bool NativeDisplayPanel::setRotation(std::int32_t degrees) const {
    // Again a test for presence, so a current rotation of 0 passes.
    if (!rotation()) return false;
    // Only these four values are accepted; -90 or 450 is refused rather than normalised.
    if (degrees != 0 && degrees != 90 && degrees != 180 && degrees != 270) return false;
    return put<std::int32_t>("setOrientation:", "i", degrees);
}

} // namespace veluna
