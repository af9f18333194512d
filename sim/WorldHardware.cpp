// The World façade: the display hardware's registry, DDC/CI over the ports' AV services and the
// system's own brightness control, with their fault points.
#include "sim/WorldImpl.h"

namespace veluna::sim {

using namespace platform;

namespace {
// The one plane for which path() gives an answer.
constexpr std::string_view kServicePlane = "IOService";
constexpr std::size_t kPathBuffer = 512; // what the caller's buffer holds, its terminator included
} // namespace

// Compares whole class names, case included. The nodes are asked for with the current desk on each
// call, and an empty list means that none matched.
std::vector<RegistryEntry> World::matchingServices(const std::string& className) const {
    std::lock_guard lock(impl_->mutex);
    std::vector<RegistryEntry> out;
    for (const auto& [entry, node] : impl_->state.registry.nodes(impl_->state.desk))
        if (node.className == className) out.push_back(entry);
    return out;
}

// An unknown entry and a missing key both give nullopt, so a caller cannot tell them apart.
std::optional<std::string> World::property(RegistryEntry entry, const std::string& key) const {
    std::lock_guard lock(impl_->mutex);
    auto node = impl_->state.registry.node(impl_->state.desk, entry);
    if (!node) return std::nullopt;
    auto it = node->properties.find(key);
    if (it == node->properties.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> World::path(RegistryEntry entry, const std::string& plane) const {
    std::lock_guard lock(impl_->mutex);
    auto node = impl_->state.registry.node(impl_->state.desk, entry);
    // A path of 511 characters fits with its terminator; one of 512 does not and gives nullopt,
    // not a shortened path.
    if (!node || plane != kServicePlane || node->path.size() >= kPathBuffer) return std::nullopt;
    return node->path;
}

// Goes from registry entry to node, from the node's monitor UUID to the display, and opens a
// service on the bus. A return of 0 means no service was opened.
AVServiceRef World::createAVService(Identity who, RegistryEntry entry) {
    std::lock_guard lock(impl_->mutex);
    auto& s = impl_->state;
    auto node = s.registry.node(s.desk, entry);
    if (!node || node->className != "DCPAVServiceProxy" || node->monitor.empty()) return 0;
    const auto* d = s.desk.findUUID(node->monitor);
    // Finding the UUID is not enough: the desk can hold a display that is unplugged or switched
    // off, and neither gets a service.
    if (!d || !d->connected || !d->enabled) return 0;
    return s.bus.create(who, node->monitor, d->id);
}

bool World::releaseAVService(Identity who, AVServiceRef service) {
    std::lock_guard lock(impl_->mutex);
    return impl_->state.bus.release(who, service);
}

IOReturn World::writeI2C(Identity who, AVServiceRef service, std::uint32_t chip, std::uint32_t dataAddress,
                         const Bytes& bytes) {
    std::lock_guard lock(impl_->mutex);
    // The monitor's own clock wins when one is set; otherwise the delivery clock gives the time.
    // Reads choose in the same way, so the bus gets write and read times from one clock as long as
    // the setting is not changed between them.
    auto now = (impl_->monitorClock ? *impl_->monitorClock : impl_->delivery.clock()).now();
    return impl_->state.bus.write(impl_->state.desk, who, service, chip, dataAddress, bytes, now);
}

std::expected<Bytes, IOReturn> World::readI2C(Identity who, AVServiceRef service, std::uint32_t chip,
                                              std::uint32_t offset, std::uint32_t length) {
    std::lock_guard lock(impl_->mutex);
    auto now = (impl_->monitorClock ? *impl_->monitorClock : impl_->delivery.clock()).now();
    return impl_->state.bus.read(impl_->state.desk, who, service, chip, offset, length, now);
}

std::expected<float, std::int32_t> World::getBrightness(DisplayID d) const {
    std::lock_guard lock(impl_->mutex);
    // The ID is looked up among online displays, then its UUID finds the level. A display that is
    // not online and one without a brightness level give the same error.
    const auto* x = impl_->state.desk.online(d);
    auto level = x ? impl_->state.bus.brightness(x->uuid) : std::nullopt;
    if (!level) return std::unexpected(kErrorIllegalArgument);
    return *level;
}

std::int32_t World::setBrightness(Identity, DisplayID d, float level) {
    std::lock_guard lock(impl_->mutex);
    const auto* x = impl_->state.desk.online(d);
    // The && binds before the ?:, so success needs both an online display and a level the bus
    // accepts. A null display stops the test before its UUID is read.
    return x && impl_->state.bus.setBrightness(x->uuid, level) ? kErrorSuccess : kErrorIllegalArgument;
}

// The clock is borrowed and must live for as long as it is set. Null goes back to the delivery
// clock.
void World::setMonitorClock(Scheduler* clock) {
    std::lock_guard lock(impl_->mutex);
    impl_->monitorClock = clock;
}
// Takes the monitor by UUID and goes to the bus without asking the desk, so this call does not
// need the display to be online. The fault and mapping calls below do the same.
void World::setDDC(const std::string& uuid, const std::optional<DDCDescription>& spec) {
    std::lock_guard lock(impl_->mutex);
    impl_->state.bus.setDDC(uuid, spec);
}
void World::ddcFault(const std::string& uuid, world::DDCFault fault, int times) {
    std::lock_guard lock(impl_->mutex);
    impl_->state.bus.fault(uuid, fault, times);
}
void World::mapVCP(const std::string& uuid, std::uint8_t code, std::uint16_t from, std::uint16_t to) {
    std::lock_guard lock(impl_->mutex);
    impl_->state.bus.map(uuid, code, from, to);
}
std::optional<world::VcpFeature> World::vcp(const std::string& uuid, std::uint8_t code) const {
    std::lock_guard lock(impl_->mutex);
    return impl_->state.bus.feature(uuid, code);
}
// Returned by value, so the caller's list does not change when more traffic follows or the record
// is cleared.
std::vector<world::I2CTraffic> World::i2cTraffic() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->state.bus.traffic();
}
void World::clearI2CTraffic() {
    std::lock_guard lock(impl_->mutex);
    impl_->state.bus.clearTraffic();
}
std::size_t World::openAVServices() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->state.bus.openServices();
}
RegistryEntry World::addRegistryNode(world::RegistryNode node) {
    std::lock_guard lock(impl_->mutex);
    return impl_->state.registry.add(std::move(node));
}
// Looks the display up by UUID and does not test whether it is connected; an unknown UUID gives an
// empty list.
std::vector<world::RegistryNode> World::portNodes(const std::string& uuid) const {
    std::lock_guard lock(impl_->mutex);
    const auto* d = impl_->state.desk.findUUID(uuid);
    return d ? impl_->state.registry.portNodes(*d) : std::vector<world::RegistryNode>{};
}
void World::setBrightnessControl(const std::string& uuid, std::optional<float> level) {
    std::lock_guard lock(impl_->mutex);
    impl_->state.bus.setBrightnessControl(uuid, level);
}
// Reads by UUID without the online test of getBrightness, so a level can be asked for while the
// display is offline.
std::optional<float> World::brightness(const std::string& uuid) const {
    std::lock_guard lock(impl_->mutex);
    return impl_->state.bus.brightness(uuid);
}

} // namespace veluna::sim
