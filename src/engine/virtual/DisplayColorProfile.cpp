/*
 * Reads or replaces a display's custom colour profile by going from display ID to UUID, from UUID
 * to device information, and from there to the entry under the default profile ID; a step that
 * fails ends the call with none or false.
 */
#include "engine/virtual/DisplayColorProfile.h"

namespace veluna::DisplayColorProfile {

std::optional<Registered> registeredProfiles(const platform::Platform& system, platform::DisplayID on) {
    if (!system.colorProfiles) return std::nullopt;
    auto uuid = system.displays->uuid(on);
    if (!uuid) return std::nullopt;
    auto info = system.colorProfiles->deviceInfo(*uuid);
    if (!info) return std::nullopt;
    // A missing factory entry makes the whole result none, while a missing custom entry only
    // leaves that field empty.
    auto factory = info->factory.find(info->defaultProfileID);
    if (factory == info->factory.end()) return std::nullopt;
    Registered out{factory->second, std::nullopt};
    if (auto custom = info->custom.find(info->defaultProfileID); custom != info->custom.end())
        out.custom = custom->second;
    return out;
}

bool set(const platform::Platform& system, const std::optional<std::string>& path, platform::DisplayID on) {
    if (!system.colorProfiles) return false;
    auto uuid = system.displays->uuid(on);
    if (!uuid) return false;
    // The custom profile is registered under the display's default profile ID.
    auto info = system.colorProfiles->deviceInfo(*uuid);
    if (!info) return false;
    return system.colorProfiles->setCustomProfiles(*uuid, {{info->defaultProfileID, path}});
}

} // namespace veluna::DisplayColorProfile
