#include "app/controller/DisplayPower.h"

#include <algorithm>

#include "core/StoredJson.h"
#include "engine/model/Displays.h"

namespace veluna {

namespace DisplayPower {

std::vector<DisplayID> knownIDs(const platform::Platform& system) {
    if (!system.displayList) return {};
    auto ids = system.displayList->displayList(128);
    if (!ids) return {};
    if (ids->size() > 128) ids->resize(128);
    return *ids;
}

HardwareID hardwareID(const platform::Platform& system, DisplayID display) {
    return {system.displays->vendorNumber(display), system.displays->modelNumber(display),
            system.displays->serialNumber(display)};
}

std::optional<DisplayID> uniqueDisplay(const platform::Platform& system, const HardwareID& hardware,
                                       const std::vector<DisplayID>& ids) {
    if (hardware.vendor == 0 || hardware.model == 0) return std::nullopt;
    std::optional<DisplayID> found;
    for (auto d : ids) {
        if (hardwareID(system, d) != hardware) continue;
        if (found) return std::nullopt;
        found = d;
    }
    return found;
}

std::optional<DisplayID> id(const platform::Platform& system, const std::string& uuid,
                            const std::optional<HardwareID>& hardware) {
    auto known = knownIDs(system);
    for (auto d : known)
        if (system.displays->uuid(d) == uuid) return d;
    if (hardware) return uniqueDisplay(system, *hardware, known);
    return std::nullopt;
}

bool setEnabled(const platform::Platform& system, bool on, const std::string& uuid,
                const std::optional<HardwareID>& hardware) {
    if (!system.displayList) return false;
    auto display = id(system, uuid, hardware);
    if (!display) return false;
    if (system.displays->isOnline(*display) == on) return true;
    auto config = system.displays->beginConfiguration();
    if (!config) return false;
    if (system.displayList->configureDisplayEnabled(*config, *display, on) != platform::kErrorSuccess) {
        system.displays->cancelConfiguration(*config);
        return false;
    }
    return system.displays->completeConfiguration(*config, platform::ConfigureOption::forSession) ==
           platform::kErrorSuccess;
}

} // namespace DisplayPower

std::map<std::string, DisconnectedDisplay> DisconnectedDisplay::load(Defaults& defaults) {
    return stored::JsonKey<std::map<std::string, DisconnectedDisplay>>(defaults, key).read();
}

void DisconnectedDisplay::save(Defaults& defaults,
                               const std::map<std::string, DisconnectedDisplay>& displays) {
    stored::JsonKey<std::map<std::string, DisconnectedDisplay>> stored(defaults, key);
    if (!displays.empty()) {
        stored.replace(displays);
        return;
    }
    stored::Reading reading;
    stored.read(reading);
    stored::keepIfLossy(defaults, key, reading);
    defaults.remove(key);
}

} // namespace veluna
