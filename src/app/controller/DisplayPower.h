#pragma once
// Display power through the private display list: finding a display that is off (by UUID, else by
// its EDID numbers) and switching it on or off. Without the private list nothing is known and
// nothing switches.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/Json.h"
#include "engine/model/PhysicalDisplay.h"
#include "veluna/platform/Platform.h"

namespace veluna {

class Defaults;

namespace DisplayPower {

struct HardwareID {
    std::uint32_t vendor = 0;
    std::uint32_t model = 0;
    std::uint32_t serial = 0;
    bool operator==(const HardwareID&) const = default;
    static constexpr auto jsonFields() {
        using T = HardwareID;
        return std::tuple{json::field("vendor", &T::vendor), json::field("model", &T::model),
                          json::field("serial", &T::serial)};
    }
};

// A known display as one pass sees it: its UUID and EDID numbers, each read once.
struct KnownDisplay {
    DisplayID id = 0;
    std::optional<std::string> uuid;
    HardwareID hardware;
};

// Every known display, those that are off included; empty when the list cannot be read.
std::vector<DisplayID> knownIDs(const platform::Platform& system);
// The same with what identifies each.
std::vector<KnownDisplay> knownDisplays(const platform::Platform& system);
// The one display among `known` with these numbers; none for a zero vendor or model, or a tie.
std::optional<DisplayID> uniqueDisplay(const HardwareID& hardware, const std::vector<KnownDisplay>& known);
// The known display with this UUID, else the one display with these numbers.
std::optional<DisplayID> id(const std::vector<KnownDisplay>& known, const std::string& uuid,
                            const std::optional<HardwareID>& hardware);
std::optional<DisplayID> id(const platform::Platform& system, const std::string& uuid,
                            const std::optional<HardwareID>& hardware);
HardwareID hardwareID(const platform::Platform& system, DisplayID display);
// True when the display is in the wanted state already or the switch was completed for the session.
bool setEnabled(const platform::Platform& system, bool on, const std::string& uuid,
                const std::optional<HardwareID>& hardware);

} // namespace DisplayPower

// A display the application turned off, remembered across restarts.
struct DisconnectedDisplay {
    PhysicalDisplay display;
    std::string name;
    bool builtIn = false;
    std::optional<DisplayPower::HardwareID> hardwareID;

    static constexpr const char* key = "disconnectedDisplays";
    // By display UUID. An entry that cannot be read is skipped (and kept in the backup key at the
    // next write), so one bad entry does not forget the others.
    static std::map<std::string, DisconnectedDisplay> load(Defaults& defaults);
    // Removes the key when the map is empty.
    static void save(Defaults& defaults, const std::map<std::string, DisconnectedDisplay>& displays);

    static constexpr auto jsonFields() {
        using T = DisconnectedDisplay;
        return std::tuple{json::field("display", &T::display), json::field("name", &T::name),
                          json::field("builtIn", &T::builtIn), json::field("hardwareID", &T::hardwareID)};
    }
};

} // namespace veluna
