#pragma once
// The colour profiles registered per display UUID: each display's factory profile, served from the
// system's own folder, and the custom profiles set over it. The registry outlives processes and
// display removal.

#include <map>
#include <optional>
#include <string>

#include "sim/IccProfile.h"
#include "sim/world/Display.h"
#include "veluna/platform/ColorProfiles.h"

namespace veluna::sim::world {

class DisplayTable;

class ColorRegistry {
public:
    using Request = std::map<std::string, std::optional<std::string>>; // profile ID -> path, none: remove
    using Contents = std::map<std::string, std::optional<Bytes>>;

    static Bytes factoryProfile(const std::string& name, const platform::Primaries& primaries) {
        return makeDisplayProfile(name, primaries);
    }
    // A display is registered once; a virtual display that comes back keeps its registration.
    void enrol(const Display& d) { profiles_.try_emplace(d.uuid, registration(d)); }

    std::optional<platform::DisplayProfiles> deviceInfo(const std::string& uuid) const;
    // The custom default profile over the factory one; none without either.
    std::optional<Bytes> iccData(const Display& d) const;

    // The factory profiles by their path, which the simulated Mac serves itself.
    static std::map<std::string, Bytes> factoryFiles(const DisplayTable& desk);
    // The bytes of every profile a request names; none when one cannot be read. No world state.
    static std::optional<Contents> read(const Request& request,
                                        const std::map<std::string, Bytes>& factoryFiles);
    // False for a UUID that has no registration.
    bool setCustom(const std::string& uuid, const Request& request, const Contents& contents);

private:
    static platform::DisplayProfiles registration(const Display& d);
    std::map<std::string, platform::DisplayProfiles> profiles_;
    std::map<std::string, Bytes> customICC_;
};

} // namespace veluna::sim::world
