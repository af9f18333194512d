#pragma once
// Stateless display queries: what the system reports about the connected displays, turned into
// the display model's records. Nothing is cached; every caller asks afresh.

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/model/ModeInfo.h"
#include "engine/model/PhysicalDisplay.h"
#include "engine/model/Rung.h"
#include "veluna/platform/Platform.h"

namespace veluna {

namespace Displays {

// The system's own virtual displays carry this vendor and model number.
inline constexpr std::uint32_t kVirtualVendor = 0x5645;
inline constexpr std::uint32_t kVirtualModel = 0x4C55;

struct ModesWithRefs {
    std::vector<ModeInfo> infos;             // position i describes refs[i]
    std::vector<platform::DisplayMode> refs; // the mode handles, for configuring them later
};

struct Pixels {
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool operator==(const Pixels&) const = default;
};

std::vector<DisplayID> onlineIDs(const platform::Platform& system);
// The same, or none when the list could not be read: that is not a list without displays, so
// whoever would drop what it knows of displays that are not listed keeps it instead.
std::optional<std::vector<DisplayID>> readOnlineIDs(const platform::Platform& system);
bool isMirrorSlave(const platform::Platform& system, DisplayID display);
ModesWithRefs modeInfosWithRefs(const platform::Platform& system, DisplayID display);
Pixels panelPixels(const platform::Platform& system, DisplayID display,
                   const std::optional<platform::DisplayMode>& currentMode,
                   const std::vector<ModeInfo>& modes);
std::optional<PhysicalDisplay> describe(const platform::Platform& system, DisplayID display);
std::optional<PhysicalDisplay> describe(const platform::Platform& system, DisplayID display,
                                        const std::optional<platform::DisplayMode>& currentMode,
                                        const std::vector<ModeInfo>& modes);
std::vector<PhysicalDisplay> external(const platform::Platform& system, const std::set<DisplayID>& excluding);
std::optional<std::string> uuidString(const platform::Platform& system, DisplayID display);
std::string name(const platform::Platform& system, DisplayID display);
std::optional<Rung> builtinLooksLike(const platform::Platform& system);
Pixels orientedPixels(const platform::Platform& system, const PhysicalDisplay& display);

// A mode's plain values at position `index` of its display's list.
ModeInfo modeInfo(const platform::DisplayMode& mode, std::int64_t index);

} // namespace Displays

} // namespace veluna
