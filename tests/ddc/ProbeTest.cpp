// Probes in virtual time: what a first round reads, the retry rounds and their spacing, and the
// results that are dropped.
#include "ddc/HardwareFixture.h"

namespace veluna::test {
namespace {

class Probe : public HardwareFixture {};

TEST_F(Probe, AMonitorThatAnswersEverythingIsCompleteAfterOneRound) {
    start();
    probeAll();
    const auto* s = controller->hardware().snapshot(kCorvidUUID);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->id, kCorvid);
    EXPECT_EQ(s->values.size(), 6u);
    EXPECT_EQ(stored(MonitorControl::brightness), (MonitorValue{50, 100}));
    EXPECT_EQ(stored(MonitorControl::input), (MonitorValue{15, 0})); // a selector keeps maximum 0
    EXPECT_FALSE(controller->hardware().probing.contains(kCorvidUUID));
    EXPECT_EQ(requests(0x10), 1);
    // A second call finds the reading and reads nothing.
    controller->probe(physical(kCorvid));
    scheduler.runUntilIdle();
    EXPECT_EQ(requests(0x10), 1);
}

TEST_F(Probe, SilentMonitorIsReadFiveTimesOnTheRetrySchedule) {
    // Alone: the other monitor's probe, which every rebuild of the panels starts, would spend
    // the hardware queue's virtual time between the rounds.
    world->unplug(kCorvidUUID);
    start();
    const auto halvard = physical(kHalvard);
    controller->probe(halvard);
    controller->probe(halvard); // one probe per display
    scheduler.runUntilIdle();
    auto rounds = [&] { return requests(0x10, kHalvardUUID) / 2; };
    EXPECT_EQ(rounds(), 1);
    for (double delay : {0.75, 1.5, 3.0, 6.0}) {
        scheduler.advance(seconds(delay) - std::chrono::nanoseconds(1));
        EXPECT_EQ(rounds(), delay == 0.75 ? 1 : delay == 1.5 ? 2 : delay == 3.0 ? 3 : 4) << delay;
        scheduler.advance(std::chrono::nanoseconds(1));
    }
    EXPECT_EQ(rounds(), 5);
    scheduler.runAll();
    EXPECT_EQ(rounds(), 5);
    ASSERT_TRUE(controller->hardware().snapshot(kHalvardUUID));
    EXPECT_TRUE(controller->hardware().snapshot(kHalvardUUID)->values.empty());
    EXPECT_FALSE(controller->hardware().probing.contains(kHalvardUUID));
}

TEST_F(Probe, RetriesReadOnlyWhatIsMissing) {
    world->setDDC(kCorvidUUID, sim::DDCDescription{{{0x10, 50, 100}, {0x12, 70, 100}, {0x8D, 1, 2}}, {}, {}});
    start();
    probeAll();
    world->clearI2CTraffic();
    scheduler.runAll();
    EXPECT_EQ(requests(0x10), 0);
    EXPECT_EQ(requests(0x62), 8); // four retries of volume, two attempts each
    EXPECT_EQ(controller->hardware().snapshot(kCorvidUUID)->values.size(), 3u);
}

TEST_F(Probe, SystemBrightnessCompletesAMonitorThatSaysNothing) {
    world->setBrightnessControl(kHalvardUUID, 0.5f);
    start();
    controller->probe(physical(kHalvard));
    scheduler.runAll();
    EXPECT_EQ(requests(0x10, kHalvardUUID), 2);
}

TEST_F(Probe, ZeroMaximumBrightnessIsDroppedAndRetried) {
    world->setDDC(kCorvidUUID, sim::DDCDescription{{{0x10, 50, 0}, {0x62, 1, 100}}, {}, {}});
    start();
    probeAll();
    EXPECT_FALSE(controller->hardware().snapshot(kCorvidUUID)->values.contains(MonitorControl::brightness));
    EXPECT_TRUE(controller->hardware().probing.contains(kCorvidUUID));
}

TEST_F(Probe, VanishedDisplaysAndRefreshedStateDropTheResult) {
    start();
    controller->probe(physical(kCorvid));
    world->unplug(kCorvidUUID);
    recorder.updates = 0;
    scheduler.runUntilIdle();
    EXPECT_FALSE(controller->hardware().snapshot(kCorvidUUID));
    EXPECT_FALSE(controller->hardware().probing.contains(kCorvidUUID));
    EXPECT_EQ(recorder.updates, 0);

    controller->probe(physical(kHalvard));
    scheduler.runUntilIdle();
    controller->updateHardware({}); // no monitor left during the pending retry: every reading goes
    world->clearI2CTraffic();
    scheduler.runAll();
    EXPECT_EQ(requests(0x10, kHalvardUUID), 0);
}

} // namespace
} // namespace veluna::test
