#pragma once
// The I/O registry of the display hardware as the monitor controls search it: a framebuffer node
// per powered-on physical display under its port's node ("disp0" for the built-in panel,
// "dispext<n>" for the external ports, in world order), and an AV-service proxy node per port
// whose path names the port. Tests add nodes of their own (duplicates, strays, ambiguous ones).

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sim/WorldFile.h"
#include "sim/world/DisplayTable.h"
#include "veluna/platform/MonitorBus.h"

namespace veluna::sim::world {

struct RegistryNode {
    std::string className;
    std::string path;                              // in the "IOService" plane
    std::map<std::string, std::string> properties; // key -> the value's JSON form
    std::string monitor;                           // an AV-service proxy: the UUID of the monitor it reaches
};

class Registry {
public:
    explicit Registry(const WorldDescription& spec);

    // The nodes there are now, in registry order, with their entries.
    std::vector<std::pair<platform::RegistryEntry, RegistryNode>> nodes(const DisplayTable& desk) const;
    std::optional<RegistryNode> node(const DisplayTable& desk, platform::RegistryEntry entry) const;
    platform::RegistryEntry add(RegistryNode node);

    // The framebuffer and proxy nodes of one display, as the registry shows them while it is on.
    std::vector<RegistryNode> portNodes(const Display& d) const;

private:
    std::map<std::string, unsigned> ports_; // display UUID -> port number (0: the built-in panel)
    std::vector<RegistryNode> extra_;
};

} // namespace veluna::sim::world
