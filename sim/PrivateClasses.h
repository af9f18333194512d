#pragma once
// The private functions and classes the simulated system implements: where each lives, the type
// encoding a Mac gives each method, and the behaviour behind it, which reaches the shared system
// through ordinary platform calls. A world's `libraries` section picks which of them exist.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/SystemDescription.h"
#include "veluna/platform/Platform.h"

namespace veluna::sim {

// An object of the simulated runtime: its class, and the display a display-panel object stands for.
struct RuntimeObject final : platform::Object {
    RuntimeObject(std::size_t cls, platform::DisplayID display) : cls(cls), display(display) {}
    std::size_t cls;
    platform::DisplayID display;
};

namespace PrivateClasses {

inline constexpr std::string_view kSkyLight = "/System/Library/PrivateFrameworks/SkyLight.framework/SkyLight";
inline constexpr std::string_view kCoreBrightness =
    "/System/Library/PrivateFrameworks/CoreBrightness.framework/CoreBrightness";
inline constexpr std::string_view kMonitorPanel =
    "/System/Library/PrivateFrameworks/MonitorPanel.framework/MonitorPanel";

// What the behaviours reach: the shared system, and the runtime's way to make a display object.
struct Services {
    platform::AllServices& system;
    std::function<platform::ObjectRef(platform::DisplayID)> displayObject;
};

// The libraries of a Mac, each with every function and class named here.
std::vector<LibraryDescription> standard();
bool implementsSymbol(std::string_view name);
bool implementsMethod(std::string_view cls, std::string_view selector);
platform::UntypedFunction symbol(std::string_view name, Services& services);
platform::UntypedFunction method(std::string_view cls, std::string_view selector, Services& services);

// The types of a method type encoding, the return type first, then each argument's (the receiver
// and the selector included); none when the text is not one.
std::optional<std::vector<std::string>> parseEncoding(std::string_view encoding);
bool readableEncoding(std::string_view encoding);

} // namespace PrivateClasses
} // namespace veluna::sim
