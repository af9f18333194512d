/*
 * Keeps, per display UUID, the registered profile paths and the bytes of a custom default profile,
 * and answers lookups from those two maps. A change of custom profiles takes two steps: read
 * gathers the bytes without touching a registration, then setCustom applies the same request with
 * them. Factory bytes come from the display records, not from disk.
 */
#include "sim/world/ColorRegistry.h"

#include "sim/ProfileFile.h"
#include "sim/world/DisplayTable.h"

namespace veluna::sim::world {

using namespace platform;

DisplayProfiles ColorRegistry::registration(const Display& d) {
    DisplayProfiles p{{}, {}, "1"};
    // factoryFiles uses this same path as its key, so read can serve the factory bytes under the
    // path the registration gives out.
    if (!d.factoryICC.empty()) p.factory["1"] = "/Library/Display Profiles/" + d.uuid + ".icc";
    return p;
}

std::optional<DisplayProfiles> ColorRegistry::deviceInfo(const std::string& uuid) const {
    auto it = profiles_.find(uuid);
    if (it == profiles_.end()) return std::nullopt;
    return it->second;
}

std::optional<Bytes> ColorRegistry::iccData(const Display& d) const {
    if (auto it = customICC_.find(d.uuid); it != customICC_.end()) return it->second;
    if (d.factoryICC.empty()) return std::nullopt;
    return d.factoryICC;
}

std::map<std::string, Bytes> ColorRegistry::factoryFiles(const DisplayTable& desk) {
    std::map<std::string, Bytes> files;
    for (const auto& d : desk.records())
        if (!d.factoryICC.empty()) files[registration(d).factory["1"]] = d.factoryICC;
    return files;
}

std::optional<ColorRegistry::Contents> ColorRegistry::read(const Request& request,
                                                           const std::map<std::string, Bytes>& factoryFiles) {
    Contents read;
    for (const auto& [id, path] : request) {
        if (!path) {
            read[id] = std::nullopt;
            continue;
        }
        if (auto factory = factoryFiles.find(*path); factory != factoryFiles.end()) {
            read[id] = factory->second;
            continue;
        }
        auto bytes = readProfileFile(*path);
        // One unreadable file drops the whole result, so a request is never applied with part of
        // its contents.
        if (!bytes) return std::nullopt;
        read[id] = std::move(*bytes);
    }
    return read;
}

bool ColorRegistry::setCustom(const std::string& uuid, const Request& request, const Contents& contents) {
    auto it = profiles_.find(uuid);
    if (it == profiles_.end()) return false;
    for (const auto& [id, path] : request) {
        if (path) {
            it->second.custom[id] = *path;
            // Only the default ID's bytes are kept, as iccData serves no other; other IDs leave
            // just their path. The contents must come from read for this same request: at throws
            // on a missing ID, and the dereference needs bytes.
            if (id == it->second.defaultProfileID) customICC_[uuid] = *contents.at(id);
        } else {
            it->second.custom.erase(id);
            if (id == it->second.defaultProfileID) customICC_.erase(uuid);
        }
    }
    return true;
}

} // namespace veluna::sim::world
