/*
 * Builds the nodes of the physical displays from the display table on each query, so they follow
 * power and connection changes without being stored. The constructor fixes the port numbers once
 * from the world description; portNodes() turns a number into names and paths, and nodes() gives
 * the results their entries. Nodes passed to add() are stored and listed after those of the
 * displays.
 */
#include "sim/world/Registry.h"

#include <cstdio>

#include <nlohmann/json.hpp>

namespace veluna::sim::world {

using platform::RegistryEntry;

namespace {

// Entries lie above 32 bits, as the hardware's do, so a narrowed one finds nothing.
constexpr RegistryEntry kPortEntries = 0x1'0000'0000ULL;
constexpr RegistryEntry kExtraEntries = 0x2'0000'0000ULL;

// The width is a minimum: a shorter value is padded with zeros, a longer one keeps all its digits.
std::string hex(unsigned width, unsigned long long value) {
    char text[24];
    std::snprintf(text, sizeof text, "%0*llX", int(width), value);
    return text;
}

} // namespace

Registry::Registry(const WorldDescription& spec) {
    unsigned external = 0;
    // A built-in panel uses up no external number: built-in, monitor, monitor gives 0, 1, 2.
    for (const auto& d : spec.displays)
        ports_[d.uuid] = d.builtin.value_or(false) ? 0 : ++external;
}

std::vector<RegistryNode> Registry::portNodes(const Display& d) const {
    auto port = ports_.find(d.uuid);
    if (port == ports_.end()) return {};
    const std::string name = port->second == 0 ? "disp0" : "dispext" + std::to_string(port->second);
    const std::string coprocessor = port->second == 0 ? "dcp" : "dcpext" + std::to_string(port->second);
    const std::string base = "IOService:/AppleARMPE/arm-io@10F00000/AppleT810xIO/";
    // Each port has its own address: port 2 gives "A2000000".
    const std::string address = hex(8, 0xA0000000ULL + port->second * 0x1000000ULL);

    RegistryNode framebuffer{"AppleCLCD2", base + name + "@" + address + "/AppleCLCD2", {}, {}};
    // The EDID UUID starts with the vendor and the byte-swapped product, as the EDID stores them.
    std::uint32_t product = d.model & 0xFFFF;
    // Product 0x1234 is written as "3412", while the vendor keeps its digit order.
    framebuffer.properties["EDID UUID"] =
        nlohmann::json(hex(4, d.vendor) + hex(4, ((product & 0xFF) << 8) | (product >> 8)) +
                       "-0000-0000-0000-" + hex(12, d.serial))
            .dump();
    framebuffer.properties["DisplayAttributes"] =
        nlohmann::json{{"ProductAttributes", {{"SerialNumber", d.serial}, {"ProductName", d.name}}}}.dump();

    // Properties hold JSON text, so dump() leaves the quotes around "Embedded" and "External" in
    // the stored value.
    RegistryNode proxy{"DCPAVServiceProxy",
                       base + coprocessor + "@" + address + "/AppleDCPAV/" + name +
                           ":dcpav-service-epic:0/DCPAVServiceProxy",
                       {{"Location", nlohmann::json(port->second == 0 ? "Embedded" : "External").dump()}},
                       d.uuid};
    return {std::move(framebuffer), std::move(proxy)};
}

std::vector<std::pair<RegistryEntry, RegistryNode>> Registry::nodes(const DisplayTable& desk) const {
    std::vector<std::pair<RegistryEntry, RegistryNode>> out;
    for (const auto& d : desk.records()) {
        if (!d.connected || !d.enabled || d.owner) continue;
        auto port = ports_.find(d.uuid);
        if (port == ports_.end()) continue;
        // The entry depends on the port alone, so it stays the same across power changes. Port 2
        // gives 0x100000201 for the framebuffer and 0x100000202 for the proxy.
        RegistryEntry entry = kPortEntries + RegistryEntry(port->second) * 0x100;
        for (auto& n : portNodes(d))
            out.emplace_back(++entry, std::move(n));
    }
    for (std::size_t i = 0; i < extra_.size(); ++i)
        out.emplace_back(kExtraEntries + i, extra_[i]);
    return out;
}

std::optional<RegistryNode> Registry::node(const DisplayTable& desk, RegistryEntry entry) const {
    // nodes() returns a fresh list, so moving a node out of it leaves the stored extras intact.
    for (auto& [e, n] : nodes(desk))
        if (e == entry) return std::move(n);
    return std::nullopt;
}

RegistryEntry Registry::add(RegistryNode node) {
    extra_.push_back(std::move(node));
    // Must match the numbering in nodes(). Nodes are only appended, so an entry handed out stays
    // valid.
    return kExtraEntries + extra_.size() - 1;
}

} // namespace veluna::sim::world
