/*
 * Turns displays on and off by resolving a remembered identity to a display ID among the IDs the
 * private list reports, then running one begin, configure, complete transaction on it. Each lookup
 * by platform reads the list and the identities afresh, so a caller resolving several displays can
 * take one snapshot and pass it to the overload that works on it. The record of disconnected
 * displays is stored separately as one JSON map; switching a display does not touch it.
 */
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
    // Keeps the result within the 128 entries asked for, even if the list returns more.
    if (ids->size() > 128) ids->resize(128);
    return *ids;
}

HardwareID hardwareID(const platform::Platform& system, DisplayID display) {
    return {system.displays->vendorNumber(display), system.displays->modelNumber(display),
            system.displays->serialNumber(display)};
}

std::vector<KnownDisplay> knownDisplays(const platform::Platform& system) {
    std::vector<KnownDisplay> out;
    for (auto d : knownIDs(system))
        out.push_back({d, system.displays->uuid(d), hardwareID(system, d)});
    return out;
}

// The scan goes on after a first match because a second one makes the answer ambiguous. Two
// monitors that both read vendor 10, model 20, serial 0 give none, while a single one is found
// despite its zero serial.
std::optional<DisplayID> uniqueDisplay(const HardwareID& hardware, const std::vector<KnownDisplay>& known) {
    if (hardware.vendor == 0 || hardware.model == 0) return std::nullopt;
    std::optional<DisplayID> found;
    for (const auto& k : known) {
        if (k.hardware != hardware) continue;
        if (found) return std::nullopt;
        found = k.id;
    }
    return found;
}

std::optional<DisplayID> id(const std::vector<KnownDisplay>& known, const std::string& uuid,
                            const std::optional<HardwareID>& hardware) {
    // All UUIDs are compared before the numbers are tried, so an exact match late in the list
    // beats an equal set of numbers earlier. A display without a UUID never matches here.
    for (const auto& k : known)
        if (k.uuid == uuid) return k.id;
    if (hardware) return uniqueDisplay(*hardware, known);
    return std::nullopt;
}

std::optional<DisplayID> id(const platform::Platform& system, const std::string& uuid,
                            const std::optional<HardwareID>& hardware) {
    return id(knownDisplays(system), uuid, hardware);
}

bool setEnabled(const platform::Platform& system, bool on, const std::string& uuid,
                const std::optional<HardwareID>& hardware) {
    if (!system.displayList) return false;
    auto display = id(system, uuid, hardware);
    if (!display) return false;
    // Already in the wanted state, so no configuration is opened.
    if (system.displays->isOnline(*display) == on) return true;
    auto config = system.displays->beginConfiguration();
    if (!config) return false;
    if (system.displayList->configureDisplayEnabled(*config, *display, on) != platform::kErrorSuccess) {
        // An opened configuration must be ended, so a refused change is cancelled before reporting
        // failure.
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
    // Removing the key would also lose entries that could not be read, so the stored value is read
    // and backed up if lossy before the removal.
    stored::Reading reading;
    stored.read(reading);
    stored::keepIfLossy(defaults, key, reading);
    defaults.remove(key);
}

} // namespace veluna
