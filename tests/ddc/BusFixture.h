#pragma once
// The default world with its monitors answering on virtual time, one process's platform and the
// hardware queue of a manual scheduler.

#include <gtest/gtest.h>

#include "app/hardware/MonitorHardware.h"
#include "core/ManualScheduler.h"
#include "engine/model/Displays.h"
#include "sim/World.h"

namespace veluna::test {

inline const std::string kCorvidMonitor = "8F2D4C61-0A9B-4E37-B5C8-2D7E1F3A9B02";
inline constexpr platform::DisplayID kBuiltinID = 1, kCorvidID = 2, kHalvardID = 3;

class BusFixture : public ::testing::Test {
public:
    BusFixture() { world->setMonitorClock(&scheduler); }
    ~BusFixture() override { world->setMonitorClock(nullptr); }

    PhysicalDisplay physical(platform::DisplayID id) const { return Displays::describe(system, id).value(); }
    std::optional<MonitorHardware::Service> corvidService() {
        return MonitorHardware::service(system, physical(kCorvidID));
    }

    ManualScheduler scheduler;
    std::unique_ptr<sim::World> world = sim::World::builtin();
    std::unique_ptr<sim::World::Connection> app = world->connect();
    platform::Platform system = app->platform();
    std::shared_ptr<SerialQueue> queue = scheduler.serialQueue("local.veluna.hardware");
};

} // namespace veluna::test
