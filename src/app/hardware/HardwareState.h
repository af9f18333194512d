#pragma once
// What the controller knows of its monitors' DDC/CI controls and the level changes in flight. The
// controller owns one; every field is main-thread state except the hardware queue it names.
//
// The snapshots are reachable only through setters: after every change of the map, the leases of
// snapshots that were replaced by another ticket or removed are invalidated and their display's
// level drafts and requests dropped, so that no late write lands on a display that changed.

#include <map>
#include <memory>
#include <set>
#include <string>

#include "app/hardware/MonitorControl.h"
#include "app/hardware/MonitorHardware.h"
#include "engine/hardware/HardwareLease.h"
#include "engine/model/PhysicalDisplay.h"
#include "veluna/platform/Scheduler.h"

namespace veluna {

struct HardwareSnapshot {
    DisplayID id = 0;
    std::string ticket;                                                       // a random UUID per probe
    std::shared_ptr<HardwareLease> lease = std::make_shared<HardwareLease>(); // shared by copies
    std::map<MonitorControl, MonitorValue> values;
};

struct HardwareProbe {
    DisplayID id = 0;
    std::string ticket;
};

struct LevelKey {
    std::string uuid;
    LevelKind kind = LevelKind::brightness;
    auto operator<=>(const LevelKey&) const = default;
};

struct LevelRequest {
    PhysicalDisplay display;
    std::string ticket;
    std::uint16_t value = 0;
    bool final = false;
};

class HardwareState {
public:
    explicit HardwareState(Scheduler& scheduler) : queue(scheduler.serialQueue("local.veluna.hardware")) {}

    // Touched only by the queue's jobs, which hold it weakly: one that runs after the controller is
    // gone finds none. Declared before the queue, which joins its running job before this goes.
    std::shared_ptr<MonitorHardware::FoundServices> found =
        std::make_shared<MonitorHardware::FoundServices>();
    std::shared_ptr<SerialQueue> queue;
    std::map<std::string, HardwareProbe> probing; // by display UUID
    std::map<LevelKey, LevelRequest> levelRequests;
    std::set<LevelKey> activeLevelWrites;
    std::map<LevelKey, double> levelDrafts;

    // ---- The snapshots, by display UUID
    const std::map<std::string, HardwareSnapshot>& hardware() const { return hardware_; }
    const HardwareSnapshot* snapshot(const std::string& uuid) const;
    void setHardware(std::map<std::string, HardwareSnapshot> next);
    void store(const std::string& uuid, HardwareSnapshot snapshot);
    void remove(const std::string& uuid);
    // One control's value of the stored snapshot, in place (the ticket and lease stay).
    void setValue(const std::string& uuid, MonitorControl control, MonitorValue value);

    // Drops what belongs to a display ID that was added, removed, enabled or disabled.
    void forget(DisplayID id);
    // Any event for the display: its service is searched for again, by the next job on the queue.
    void forgetService(DisplayID id) {
        queue->async([found = std::weak_ptr(found), id] {
            if (auto kept = found.lock()) kept->forget(id);
        });
    }
    // Drops one display's snapshot, probe, requests and drafts (its power is changing).
    void forget(const std::string& uuid);
    // Keeps only what belongs to the online external displays (ID to UUID), before a rebuild.
    void prune(const std::map<DisplayID, std::string>& externals);
    void clear();

private:
    // Runs after every change of the map, with the map before it.
    void changed(const std::map<std::string, HardwareSnapshot>& previous);
    void dropLevels(const std::string& uuid);

    std::map<std::string, HardwareSnapshot> hardware_;
};

} // namespace veluna
