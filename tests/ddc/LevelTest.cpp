// Level requests in virtual time: smoothing toward the wish, the final read-back, coalescing, the
// system's own brightness path and the results that are dropped.
#include "ddc/HardwareFixture.h"

namespace veluna::test {
namespace {

using V = std::vector<std::uint16_t>;

// Starts each test at a chosen brightness, with the traffic, the indicator's log and the update
// count cleared after the probe.
class Levels : public HardwareFixture {
public:
    void startAt(std::uint16_t brightness) {
        // A level is a fraction of the maximum given here: with 100, a wish of 0.8 becomes the
        // value 80.
        world->setDDC(kCorvidUUID, sim::DDCDescription{
                                       {{0x10, brightness, 100}, {0x12, 70, 100}, {0x62, 30, 100}}, {}, {}});
        start();
        probeAll();
        world->clearI2CTraffic();
        hud.log.clear();
        recorder.updates = 0;
    }
};

TEST_F(Levels, AFinalLevelMovesInBoundedStepsAndOnlyTheLastIsReadBack) {
    startAt(20);
    setLevel(LevelKind::brightness, 0.8, true);
    scheduler.runUntilIdle();
    // On a range of 100 these steps are half the distance left, rounded up, but at least 3 and at
    // most 14, and they stop at the goal. From 20, three steps of 14 reach 62; half of 18 gives
    // 71, half of 9 gives 76, the least step of 3 gives 79, and 1 is left.
    EXPECT_EQ(writes(0x10), (V{34, 48, 62, 71, 76, 79, 80}));
    auto traffic = world->i2cTraffic();
    ASSERT_EQ(traffic.size(), 9u); // seven writes, then one Get request and its reply
    EXPECT_EQ(traffic[1].at - traffic[0].at, std::chrono::milliseconds(85)); // 65 after, 20 before
    EXPECT_EQ(traffic[7].bytes, (Bytes{0x82, 0x01, 0x10, 0xAC}));
    EXPECT_EQ(stored(MonitorControl::brightness), (MonitorValue{80, 100}));
    EXPECT_TRUE(controller->hardware().levelDrafts.empty());
    EXPECT_EQ(messageCount(), 0u);
    EXPECT_EQ(hud.log, (std::vector<std::string>{"show 0 0.800000 Corvid QH27 on 2", "confirm 0 0.800000"}));
    EXPECT_EQ(recorder.updates, 1);

    // The same rule holds downwards from the confirmed 80: two steps of 14, then 11, 6, 3 and the
    // last 2. The traffic was not cleared, so the first seven writes are still listed.
    setLevel(LevelKind::brightness, 0.3, true);
    scheduler.runUntilIdle();
    EXPECT_EQ(writes(0x10), (V{34, 48, 62, 71, 76, 79, 80, 66, 52, 41, 35, 32, 30}));
}

TEST_F(Levels, FullRangeRunsAndVolumeIsNeverSmoothed) {
    startAt(0);
    setLevel(LevelKind::brightness, 1.0, true);
    // Volume goes from 30 to 90 in one write, whereas brightness needs ten for its way.
    setLevel(LevelKind::volume, 0.9, true);
    scheduler.runUntilIdle();
    EXPECT_EQ(writes(0x10), (V{14, 28, 42, 56, 70, 84, 92, 96, 99, 100}));
    EXPECT_EQ(requests(0x10), 1);
    EXPECT_EQ(writes(0x62), V{90});
}

TEST_F(Levels, AReadBackThatDiffersIsReported) {
    startAt(98);
    // The monitor turns a written 100 into 99, so the read-back succeeds with another value than
    // the wish. That value is stored and shown, and the message appears as well.
    world->mapVCP(kCorvidUUID, 0x10, 100, 99);
    setLevel(LevelKind::brightness, 1.0, true);
    scheduler.runUntilIdle();
    EXPECT_EQ(message(kCorvidUUID), "Could not confirm the display setting for Brightness.");
    EXPECT_EQ(stored(MonitorControl::brightness), (MonitorValue{99, 100}));
    EXPECT_EQ(hud.log.back(), "confirm 0 0.990000");
}

TEST_F(Levels, AFailedReadBackKeepsTheLastConfirmedValue) {
    startAt(50);
    // Two faults, because a read is tried twice; a single one would be made good by the second
    // try.
    world->ddcFault(kCorvidUUID, sim::world::DDCFault::readStatus, 2);
    // The distance of 2 takes one step, and the write does go out. What fails is its confirmation,
    // so the indicator falls back to 0.5.
    setLevel(LevelKind::brightness, 0.52, true);
    scheduler.runUntilIdle();
    EXPECT_EQ(writes(0x10), V{52});
    EXPECT_EQ(stored(MonitorControl::brightness), (MonitorValue{50, 100}));
    EXPECT_EQ(message(kCorvidUUID), "Could not confirm the display setting for Brightness.");
    EXPECT_EQ(hud.log.back(), "confirm 0 0.500000");
}

TEST_F(Levels, CoalescingKeepsOneWriteInFlightAndTheNewestWish) {
    startAt(30);
    // From here on 37 is in flight. The 50 has to wait and is replaced by 60 before its turn, so
    // it does not reach the monitor.
    setLevel(LevelKind::contrast, 0.37, false);
    setLevel(LevelKind::contrast, 0.372, false); // rounds to what is already wanted
    setLevel(LevelKind::contrast, 0.5, false);   // waits behind the write in flight
    setLevel(LevelKind::contrast, 0.6, true);    // replaces it
    scheduler.runUntilIdle();
    EXPECT_EQ(writes(0x12), (V{37, 60}));
    setLevel(LevelKind::contrast, 0.6, true); // a final value is sent although nothing changed
    scheduler.runUntilIdle();
    EXPECT_EQ(writes(0x12), (V{37, 60, 60}));
    EXPECT_TRUE(controller->hardware().levelRequests.empty());
    EXPECT_TRUE(controller->hardware().activeLevelWrites.empty());
}

TEST_F(Levels, NothingIsWrittenOrShownWithoutAUsableControlOrLevel) {
    startAt(30);
    // NaN compares false with both bounds, so it needs a case of its own beside the values just
    // outside 0 to 1.
    for (double bad : {-0.1, 1.01, std::nan("")})
        setLevel(LevelKind::brightness, bad, true);
    setLevel(LevelKind::brightness, 0.5, true, kHalvard); // no reading
    scheduler.runUntilIdle();
    EXPECT_TRUE(world->i2cTraffic().empty());
    EXPECT_TRUE(hud.log.empty());
    EXPECT_TRUE(controller->hardware().levelDrafts.empty());
}

TEST_F(Levels, ThePanelsOwnBrightnessGoesThroughTheSystem) {
    startAt(30);
    setLevel(LevelKind::brightness, 0.25, true, kBuiltin);
    scheduler.runUntilIdle();
    EXPECT_EQ(world->brightness(kBuiltinUUID), 0.25f);
    EXPECT_TRUE(world->i2cTraffic().empty());
    EXPECT_EQ(hud.shown, std::nullopt); // a built-in panel gets no indicator
    world->setBrightnessControl(kBuiltinUUID, std::nullopt);
    setLevel(LevelKind::brightness, 0.5, true, kBuiltin);
    EXPECT_EQ(messageCount(), 0u); // no control of either kind: nothing to do
}

TEST_F(Levels, AMonitorUnpluggedBeforeItsWriteEndsTheRunWithNothingStored) {
    startAt(0);
    setLevel(LevelKind::brightness, 1.0, true);
    // Both happen while the write is still queued. The job then finds its display gone from the
    // old ID, and nothing goes to it or to the other monitor.
    world->unplug(kCorvidUUID);
    world->replug(kCorvidUUID); // back under another ID
    scheduler.runUntilIdle();
    EXPECT_TRUE(writes(0x10).empty());
    EXPECT_TRUE(writes(0x10, kHalvardUUID).empty());
    EXPECT_EQ(messageCount(), 0u);
    EXPECT_TRUE(controller->hardware().activeLevelWrites.empty());
    EXPECT_TRUE(controller->hardware().levelRequests.empty());
    EXPECT_EQ(stored(MonitorControl::brightness), (MonitorValue{0, 100}));
}

TEST_F(Levels, ANewTicketEndsTheRunningWriteAtItsNextLeaseCheck) {
    startAt(0);
    setLevel(LevelKind::brightness, 1.0, true);
    // A complete run first shows that this monitor takes writes up to 100, so the empty traffic
    // after the second request is due to the lost snapshot.
    scheduler.runUntilIdle();
    auto all = writes(0x10);
    world->clearI2CTraffic();
    setLevel(LevelKind::brightness, 0.0, true);
    // Before the queued job runs, the snapshot goes (a rebuild no longer finds the monitor).
    controller->updateHardware({});
    scheduler.runUntilIdle();
    EXPECT_TRUE(world->i2cTraffic().empty());
    EXPECT_EQ(all.back(), 100);
    EXPECT_TRUE(controller->hardware().levelDrafts.empty());
}

} // namespace
} // namespace veluna::test
