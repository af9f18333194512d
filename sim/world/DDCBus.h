#pragma once
// Monitors that speak DDC/CI behind their ports' AV services: each answers the request bytes with
// the replies a monitor builds from its VCP table, on the world's clock (a reply read before the
// monitor had time to build it is not there yet). Every I2C call is kept in a traffic log, and
// tests switch faults on per monitor. The panels whose brightness the system controls itself
// (the built-in one) keep that level here too.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sim/WorldFile.h"
#include "sim/world/DisplayTable.h"
#include "veluna/platform/MonitorBus.h"
#include "veluna/platform/Scheduler.h"

namespace veluna::sim::world {

// What goes wrong, per monitor, for the next so many exchanges.
enum class DDCFault : unsigned char {
    writeStatus, // the write call fails
    readStatus,  // the read call fails
    badChecksum, // the reply's checksum is off
    unsupported, // the reply says result code 1
    otherCode,   // the reply echoes another VCP code
};

struct VcpFeature {
    std::uint16_t current = 0;
    std::uint16_t maximum = 0;
    bool operator==(const VcpFeature&) const = default;
};

struct I2CTraffic {
    TimePoint at{};
    std::string monitor; // UUID
    bool write = false;
    std::uint32_t chip = 0, address = 0; // the data address of a write, the offset of a read
    Bytes bytes;                         // written, or read back
    platform::IOReturn status = 0;
};

class DDCBus {
public:
    // A monitor answers a Get request this long after it was written.
    static constexpr Duration replyTime = std::chrono::milliseconds(50);

    explicit DDCBus(const WorldDescription& spec);

    platform::AVServiceRef create(Identity who, const std::string& monitor, platform::DisplayID id);
    bool release(Identity who, platform::AVServiceRef service);
    void releaseAll(Identity who);
    std::size_t openServices() const { return services_.size(); }

    platform::IOReturn write(const DisplayTable& desk, Identity who, platform::AVServiceRef service,
                             std::uint32_t chip, std::uint32_t address, const Bytes& bytes, TimePoint now);
    std::expected<Bytes, platform::IOReturn> read(const DisplayTable& desk, Identity who,
                                                  platform::AVServiceRef service, std::uint32_t chip,
                                                  std::uint32_t offset, std::uint32_t length, TimePoint now);

    // ---- Tests
    // none: the monitor does not speak DDC/CI.
    void setDDC(const std::string& monitor, const std::optional<DDCDescription>& spec);
    void fault(const std::string& monitor, DDCFault fault, int times);
    void map(const std::string& monitor, std::uint8_t code, std::uint16_t from, std::uint16_t to);
    std::optional<VcpFeature> feature(const std::string& monitor, std::uint8_t code) const;
    const std::vector<I2CTraffic>& traffic() const { return traffic_; }
    void clearTraffic() { traffic_.clear(); }

    // ---- The system's own brightness control, by display UUID
    std::optional<float> brightness(const std::string& display) const;
    bool setBrightness(const std::string& display, float level);
    void setBrightnessControl(const std::string& display, std::optional<float> level);

private:
    struct Monitor {
        std::map<std::uint8_t, VcpFeature> vcp;
        std::map<std::pair<std::uint8_t, std::uint16_t>, std::uint16_t> mapped;
        bool silentAfterInput = false;
        bool silent = false;
        std::optional<Bytes> reply;
        TimePoint readyAt{};
        std::map<DDCFault, int> faults;
        bool take(DDCFault f);
    };
    struct Service {
        Identity owner = 0;
        std::string monitor;
        platform::DisplayID id = 0; // the ID the monitor had: another ID is another connection
    };
    const Service* usable(Identity who, platform::AVServiceRef service) const;
    void answer(Monitor& m, const Bytes& bytes, TimePoint now);

    std::map<std::string, Monitor> monitors_; // those that speak DDC/CI
    std::map<platform::AVServiceRef, Service> services_;
    platform::AVServiceRef nextService_ = 1;
    std::vector<I2CTraffic> traffic_;
    std::map<std::string, float> brightness_;
};

} // namespace veluna::sim::world
