#pragma once
// The DDC/CI transport of external monitors and the system's own brightness control of panels such
// as the built-in one. The service found for a monitor is kept by the queue that uses it
// (`FoundServices`) until the next reconfiguration event for its display. The I2C functions block (20 ms
// before a write, 50 ms before a read, on the queue they are given) and run only on the hardware queue.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "app/hardware/MonitorControl.h"
#include "engine/model/PhysicalDisplay.h"
#include "veluna/platform/Platform.h"
#include "veluna/platform/Scheduler.h"

namespace veluna::MonitorHardware {

// One AV service object, released exactly once, on every path.
class Service {
public:
    Service(platform::MonitorBus& bus, platform::AVServiceRef ref) : bus_(&bus), ref_(ref) {}
    Service(Service&& o) noexcept : bus_(o.bus_), ref_(std::exchange(o.ref_, 0)) {}
    Service& operator=(Service&& o) noexcept {
        if (this != &o) {
            release();
            bus_ = o.bus_;
            ref_ = std::exchange(o.ref_, 0);
        }
        return *this;
    }
    ~Service() { release(); }

    platform::MonitorBus& bus() const { return *bus_; }
    platform::AVServiceRef ref() const { return ref_; }

private:
    void release() {
        if (ref_) bus_->releaseAVService(std::exchange(ref_, 0));
    }
    platform::MonitorBus* bus_;
    platform::AVServiceRef ref_;
};

// The AV service of this external display: exactly one framebuffer parent name and exactly one
// external proxy under it, else none.
std::optional<Service> service(const platform::Platform& system, const PhysicalDisplay& display);
// The AV services found, by display, for the one queue that uses them: a monitor's service is
// searched for once and kept until `forget` hears of the next reconfiguration event for its
// display (a search that finds none is not kept). Not for use by two threads.
class FoundServices {
public:
    // The kept service of this display (found for the same UUID), else a new search's.
    const Service* find(const platform::Platform& system, const PhysicalDisplay& display);
    void forget(DisplayID id) { found_.erase(id); }

private:
    std::map<DisplayID, std::pair<std::string, Service>> found_;
};

// Get VCP, up to 2 attempts.
std::optional<MonitorValue> value(MonitorControl control, const Service& service, SerialQueue& queue);
// Set VCP, one attempt: true when the write call succeeded. Nothing is read back.
bool set(MonitorControl control, std::uint16_t value, const Service& service, SerialQueue& queue);
// The next value of a smooth brightness change toward the target; never passes it.
std::uint16_t nextBrightnessStep(MonitorValue from, std::uint16_t toward);
// The system's brightness of the display: status 0 and a level in 0...1, else none.
std::optional<double> displayServicesBrightness(const platform::Platform& system, DisplayID display);

} // namespace veluna::MonitorHardware
