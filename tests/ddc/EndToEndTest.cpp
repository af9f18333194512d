// The controller from launch: its panel rebuild probes the default world's monitors, and a final
// brightness level reaches the monitor that speaks DDC/CI and is confirmed by its read-back.
#include "ddc/HardwareFixture.h"

namespace veluna::test {
namespace {

using EndToEnd = HardwareFixture;

TEST_F(EndToEnd, BrightnessOfTheDefaultWorldsMonitorFollowsTheUser) {
    launch();
    settle();
    const auto* corvid = controller->hardware().snapshot(kCorvidUUID);
    ASSERT_TRUE(corvid);
    EXPECT_EQ(corvid->values.at(MonitorControl::brightness), (MonitorValue{50, 100}));
    ASSERT_TRUE(controller->hardware().snapshot(kHalvardUUID)); // read five times, nothing answered
    EXPECT_TRUE(controller->hardware().snapshot(kHalvardUUID)->values.empty());
    EXPECT_TRUE(controller->hardware().probing.empty());

    world->clearI2CTraffic();
    controller->setLevel(LevelKind::brightness, 0.8, true, physical(kCorvid), kCorvid);
    settle();
    EXPECT_EQ(world->vcp(kCorvidUUID, 0x10)->current, 80);
    EXPECT_EQ(writes(0x10), (std::vector<std::uint16_t>{64, 72, 76, 79, 80}));
    EXPECT_EQ(controller->hardware().snapshot(kCorvidUUID)->values.at(MonitorControl::brightness),
              (MonitorValue{80, 100}));
    EXPECT_EQ(messageCount(), 0u);
    EXPECT_EQ(hud.log, (std::vector<std::string>{"show 0 0.800000 Corvid QH27 on 2", "confirm 0 0.800000"}));

    // Turning the monitor off drops its hardware state and hides the indicator that shows it.
    controller->setDisplayEnabled(kCorvidUUID, {.on = false});
    EXPECT_FALSE(controller->hardware().snapshot(kCorvidUUID));
    EXPECT_EQ(hud.log.back(), "hide");
}

} // namespace
} // namespace veluna::test
