#pragma once
// A display's registered colour profiles: the factory profile and the custom default profile that
// overrides it. Profiles are files, named by path.

#include <optional>
#include <string>

#include "veluna/platform/Platform.h"

namespace veluna::DisplayColorProfile {

struct Registered {
    std::string factory;               // path of the factory profile
    std::optional<std::string> custom; // path of the custom default profile, when one is set
    bool operator==(const Registered&) const = default;
};

// None when the display has no UUID, no device information or no factory profile.
std::optional<Registered> registeredProfiles(const platform::Platform& system, platform::DisplayID on);
// Makes the file the display's custom default profile; none resets it to the factory profile.
bool set(const platform::Platform& system, const std::optional<std::string>& path, platform::DisplayID on);

} // namespace veluna::DisplayColorProfile
