/*
 * Finds the AV service that leads to one external display and exchanges DDC/CI messages with it.
 * The search goes from the display's EDID identity to a framebuffer's parent name, then to the
 * external proxy whose registry path contains that name, and gives up when either step is
 * ambiguous. FoundServices keeps the result, and value() and set() borrow it while sleeping on the
 * caller's queue between bus operations.
 */
#include "app/hardware/MonitorHardware.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "app/hardware/DDCMessages.h"
#include "engine/model/Displays.h"

namespace veluna::MonitorHardware {

namespace {

constexpr Duration kBeforeWrite = std::chrono::milliseconds(20);
constexpr Duration kBeforeRead = std::chrono::milliseconds(50);
// Equals 0x3F: both addresses count in the checksum although the message bytes do not contain
// them. Setting brightness to 50 sends 84 03 10 00 32, and 0x3F XOR those bytes gives the checksum
// 0x9A.
constexpr std::uint8_t kAddressSeed = 0x6E ^ 0x51;
constexpr int kGetAttempts = 2;

std::string servicePath(const platform::MonitorBus& bus, platform::RegistryEntry entry) {
    return bus.path(entry, "IOService").value_or(std::string{});
}

bool send(const ddc::Bytes& message, std::uint8_t seed, const Service& service, SerialQueue& queue) {
    auto bytes = ddc::withChecksum(message, seed);
    queue.sleep(kBeforeWrite);
    return service.bus().writeI2C(service.ref(), ddc::kChipAddress, ddc::kHostAddress, bytes) ==
           platform::kIOReturnSuccess;
}

} // namespace

std::optional<Service> service(const platform::Platform& system, const PhysicalDisplay& display) {
    if (!system.monitorBus) return std::nullopt;
    auto& bus = *system.monitorBus;
    // The ID may by now stand for another display than the one described, so its UUID is read
    // again before anything is matched.
    if (Displays::uuidString(system, display.id) != display.uuid) return std::nullopt;
    const auto prefix = ddc::edidPrefix(display.vendorID, display.productID);
    const auto serial = system.displays->serialNumber(display.id);

    // A set, so that one parent reached through both classes or several entries counts once.
    std::set<std::string> names;
    for (const char* className : {"AppleCLCD2", "IOMobileFramebufferShim"}) {
        for (auto entry : bus.matchingServices(className)) {
            auto uuid = bus.property(entry, "EDID UUID");
            auto text = uuid ? ddc::textProperty(*uuid) : std::nullopt;
            if (!text || !text->starts_with(prefix)) continue;
            auto parent = ddc::framebufferParent(servicePath(bus, entry));
            if (!parent) continue;
            // A serial of 0 cannot tell displays apart and skips the check. An entry whose own
            // serial is unreadable stays a candidate; only a differing one is ruled out.
            if (serial != 0) {
                auto attributes = bus.property(entry, "DisplayAttributes");
                auto number = attributes ? ddc::serialNumberProperty(*attributes) : std::nullopt;
                if (number && *number != serial) continue;
            }
            names.insert(*parent);
        }
    }
    if (names.size() != 1) return std::nullopt;
    // The leading slash and the suffix make the name match whole: a parent "disp1" gives
    // "/disp1:dcpav-service-epic:", which is not found in a path with "disp10".
    const std::string needle = "/" + *names.begin() + ":dcpav-service-epic:";

    std::vector<Service> found;
    for (auto entry : bus.matchingServices("DCPAVServiceProxy")) {
        auto location = bus.property(entry, "Location");
        if (!location || ddc::textProperty(*location) != "External") continue;
        if (servicePath(bus, entry).find(needle) == std::string::npos) continue;
        if (auto ref = bus.createAVService(entry)) found.emplace_back(bus, ref);
    }
    if (found.size() != 1) return std::nullopt; // the others are released here
    return std::move(found.front());
}

// The pointer stays valid until forget() is called for this ID or find() sees the ID with another
// UUID; adding other displays does not move map nodes.
const Service* FoundServices::find(const platform::Platform& system, const PhysicalDisplay& display) {
    if (auto it = found_.find(display.id); it != found_.end()) {
        if (it->second.first == display.uuid) return &it->second.second;
        // The ID now belongs to another monitor, so erasing the entry releases the old service
        // before a new search.
        found_.erase(it);
    }
    auto found = service(system, display);
    if (!found) return nullptr;
    return &found_.try_emplace(display.id, display.uuid, std::move(*found)).first->second.second;
}

std::optional<MonitorValue> value(MonitorControl control, const Service& service, SerialQueue& queue) {
    const auto request = ddc::getRequest(control);
    // A failed write, a missing reply or a reply that does not parse each cost one attempt, and
    // the request is sent anew. Two failed reads sleep 2 × (20 + 50) = 140 ms in total. The
    // request already carries its checksum, so it does not go through send().
    for (int attempt = 0; attempt < kGetAttempts; ++attempt) {
        queue.sleep(kBeforeWrite);
        if (service.bus().writeI2C(service.ref(), ddc::kChipAddress, ddc::kHostAddress, request) !=
            platform::kIOReturnSuccess)
            continue;
        queue.sleep(kBeforeRead);
        auto reply = service.bus().readI2C(service.ref(), ddc::kChipAddress, 0, ddc::kReplyLength);
        if (!reply) continue;
        if (auto v = ddc::parseReply(*reply, control)) return v;
    }
    return std::nullopt;
}

bool set(MonitorControl control, std::uint16_t value, const Service& service, SerialQueue& queue) {
    return send(ddc::setMessage(control, value), kAddressSeed, service, queue);
}

std::uint16_t nextBrightnessStep(MonitorValue from, std::uint16_t toward) {
    const int d = int(toward) - int(from.current);
    const int m = std::abs(d);
    const double M = from.maximum;
    // Half the remaining distance, held between 2.5% and 14% of the maximum. With maximum 100,
    // going from 20 to 80 gives 30, cut to 14, so the next value is 34; from 78 the step rounds to
    // 3 and min() cuts it to 2, landing on 80.
    const double s = std::round(std::max(0.025 * M, std::min(0.14 * M, m / 2.0)));
    // With a small or zero maximum s rounds to 0; a step of 1 keeps the change moving, and 0 is
    // returned only at the target.
    int step = s > 0 ? std::min(m, int(s)) : (m < 2 ? m : 1);
    return static_cast<std::uint16_t>(int(from.current) + (d < 0 ? -step : step));
}

std::optional<double> displayServicesBrightness(const platform::Platform& system, DisplayID display) {
    if (!system.brightness) return std::nullopt;
    auto level = system.brightness->getBrightness(display);
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!level || !(*level >= 0.0f && *level <= 1.0f)) return std::nullopt;
    return double(*level);
}

} // namespace veluna::MonitorHardware
