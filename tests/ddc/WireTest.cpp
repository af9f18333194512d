// The monitor hardware reached across processes, through the world's server.
#include "ddc/BusFixture.h"
#include "sim/Client.h"
#include "support/PrivateWorld.h"

namespace veluna::test {
namespace {

TEST(MonitorHardwareWire, AnotherProcessReadsAndWritesTheSameMonitor) {
    PrivateWorld served(sim::World::builtin());
    auto client = served.connect();
    ASSERT_TRUE(client) << client.error();
    auto system = (*client)->platform();
    ManualScheduler scheduler; // the waits pass in virtual time; the monitor answers on real time
    auto queue = scheduler.serialQueue("local.veluna.hardware");
    auto corvid = Displays::describe(system, kCorvidID).value();
    {
        auto service = MonitorHardware::service(system, corvid);
        ASSERT_TRUE(service);
        EXPECT_EQ(served.world().openAVServices(), 1u);
        EXPECT_TRUE(MonitorHardware::set(MonitorControl::volume, 44, *service, *queue));
        EXPECT_EQ(served.world().vcp(kCorvidMonitor, 0x62)->current, 44);
    }
    EXPECT_EQ(served.world().openAVServices(), 0u);
    EXPECT_NEAR(MonitorHardware::displayServicesBrightness(system, kBuiltinID).value(), 0.8, 1e-6);
    EXPECT_EQ(system.brightness->setBrightness(kBuiltinID, 0.5f), 0);
    EXPECT_EQ(served.world().brightness("3C1E9A52-7B44-4D0F-9E21-6A8B5C0D1F01"), 0.5f);
}

} // namespace
} // namespace veluna::test
