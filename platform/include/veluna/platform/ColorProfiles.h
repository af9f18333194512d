#pragma once
// Colour profiles of displays, registered per display UUID: the factory profiles and the custom
// ones. The registry outlives processes and display removal.

#include <map>
#include <optional>
#include <string>

#include "veluna/platform/DisplayTypes.h"

namespace veluna::platform {

struct DisplayProfiles {
    std::map<std::string, std::string> factory; // profile ID -> file path
    std::map<std::string, std::string> custom;  // profile ID -> file path
    std::string defaultProfileID;               // the ID the display's profile is registered under
    bool operator==(const DisplayProfiles&) const = default;
};

class ColorProfiles {
public:
    virtual ~ColorProfiles() = default;
    virtual std::optional<DisplayProfiles> deviceInfo(const std::string& uuid) const = 0;
    // profile ID -> file path, or none to remove the custom profile (the factory one applies
    // again). The file is read when it is set.
    virtual bool setCustomProfiles(const std::string& uuid,
                                   const std::map<std::string, std::optional<std::string>>& profiles) = 0;
    // The data of the display's device profile (the custom one when set, else the factory one):
    // there also when the display's colour space gives no ICC data. None without a profile.
    virtual std::optional<Bytes> displayProfileData(DisplayID display) const = 0;
};

} // namespace veluna::platform
