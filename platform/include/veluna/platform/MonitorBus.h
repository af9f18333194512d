#pragma once
// The display hardware's I/O registry and raw I2C through a display port's AV service (private
// symbols of the system; absent, the whole service is absent and monitor controls read as
// unavailable). Safe to call from any thread; the I2C calls block like the hardware does.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "veluna/platform/DisplayTypes.h"

namespace veluna::platform {

// A registry entry's ID: 64 bits, never narrowed.
using RegistryEntry = std::uint64_t;
// A retained AV service object; 0 = none. Each one created is released once.
using AVServiceRef = std::uint64_t;
// The status of an I2C call: 0 = success.
using IOReturn = std::int32_t;
inline constexpr IOReturn kIOReturnSuccess = 0;
inline constexpr IOReturn kIOReturnError = static_cast<IOReturn>(0xE00002BC);
inline constexpr IOReturn kIOReturnNoDevice = static_cast<IOReturn>(0xE00002C0);

class MonitorBus {
public:
    virtual ~MonitorBus() = default;

    // ---- The registry
    // Every service of the class, in registry order.
    virtual std::vector<RegistryEntry> matchingServices(const std::string& className) const = 0;
    // A property in its JSON form (text, number, Boolean, or an object for a dictionary); none
    // when the entry has no such property.
    virtual std::optional<std::string> property(RegistryEntry entry, const std::string& key) const = 0;
    // The entry's path in a plane; none when there is none or it does not fit 512 bytes.
    virtual std::optional<std::string> path(RegistryEntry entry, const std::string& plane) const = 0;

    // ---- The AV service of a port
    virtual AVServiceRef createAVService(RegistryEntry entry) = 0;
    virtual void releaseAVService(AVServiceRef service) = 0;
    // A service outlives its monitor: calls then fail.
    virtual IOReturn writeI2C(AVServiceRef service, std::uint32_t chipAddress, std::uint32_t dataAddress,
                              const Bytes& bytes) = 0;
    virtual std::expected<Bytes, IOReturn> readI2C(AVServiceRef service, std::uint32_t chipAddress,
                                                   std::uint32_t offset, std::uint32_t length) = 0;
};

} // namespace veluna::platform
