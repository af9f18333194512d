// Single control writes with their read-back and messages, and a write queued behind a probe.
#include "ddc/HardwareFixture.h"

namespace veluna::test {
namespace {

// Starts each test from a probed monitor with empty traffic and no counted updates, so that what
// is checked afterwards comes from the test's own write.
class ControlWrites : public HardwareFixture {
public:
    void ready(const sim::DDCDescription& spec) {
        // The description has to be in place before the probe, which stores its values; a control
        // missing from it gets no reading, and a write to it sends nothing.
        world->setDDC(kCorvidUUID, spec);
        start();
        probeAll();
        world->clearI2CTraffic();
        recorder.updates = 0;
    }
    void write(MonitorControl control, std::uint16_t value) {
        // The call queues the exchange; running until idle carries out the write, its waits and
        // its read-back before any check.
        controller->writeMonitor(control, value, physical(kCorvid));
        scheduler.runUntilIdle();
    }
    // Each entry is code, current, maximum: {0x62, 30, 100} is volume at 30 of 100. Contrast
    // (0x12) is not among them.
    const sim::DDCDescription spec{
        {{0x10, 50, 100}, {0x14, 5, 11}, {0x60, 15, 0}, {0x62, 30, 100}, {0x8D, 2, 2}}, {}, {}};
    static constexpr auto kConfirm =
        "Could not confirm the hardware settings. Check DDC/CI and the connection.";
};

TEST_F(ControlWrites, AConfirmedWriteStoresTheReadBack) {
    ready(spec);
    auto start = scheduler.now();
    write(MonitorControl::mute, 1);
    EXPECT_EQ(stored(MonitorControl::mute), (MonitorValue{1, 2}));
    EXPECT_FALSE(message(kCorvidUUID));
    EXPECT_EQ(recorder.updates, 1);
    auto traffic = world->i2cTraffic();
    // The Set message, the Get request and its reply.
    ASSERT_EQ(traffic.size(), 3u);
    EXPECT_EQ(traffic[0].at - start, std::chrono::milliseconds(20));
    EXPECT_EQ(traffic[1].at - traffic[0].at, std::chrono::milliseconds(100)); // 80 after, 20 before
}

TEST_F(ControlWrites, OutcomesAndTheirMessages) {
    struct Case {
        const char* what;
        MonitorControl control;
        std::uint16_t value;
        std::function<void(ControlWrites&)> arrange;
        std::optional<std::string> message;
        std::optional<MonitorValue> stored;
    };
    const std::vector<Case> cases{
        {"a mapped colour preset", MonitorControl::color, 6,
         [](ControlWrites& t) { t.world->mapVCP(kCorvidUUID, 0x14, 6, 8); }, kConfirm, MonitorValue{8, 11}},
        {"a failed write", MonitorControl::volume, 10,
         [](ControlWrites& t) { t.world->ddcFault(kCorvidUUID, sim::world::DDCFault::writeStatus); },
         kConfirm, MonitorValue{30, 100}},
        {"a failed read-back", MonitorControl::volume, 10,
         [](ControlWrites& t) { t.world->ddcFault(kCorvidUUID, sim::world::DDCFault::readStatus, 2); },
         kConfirm, MonitorValue{30, 100}},
        {"an input switch that silences the monitor", MonitorControl::input, 17,
         [](ControlWrites& t) {
             // The monitor takes the new input and then answers nothing. Silence is no error here:
             // no message appears and the last reading, {15, 0}, stays.
             auto silent = t.spec;
             silent.silentAfterInput = true;
             t.world->setDDC(kCorvidUUID, silent);
         },
         std::nullopt, MonitorValue{15, 0}},
        {"a monitor gone from the registry by its display's next event", MonitorControl::volume, 10,
         [](ControlWrites& t) {
             // With a copy of its proxy node in the registry, two nodes carry the monitor's name,
             // and a search that finds two settles on neither.
             t.world->setDDC(kCorvidUUID, std::nullopt),
                 t.world->addRegistryNode(t.world->portNodes(kCorvidUUID)[1]);
             // The event makes the controller let go of the service it holds; without it the write
             // would still go through, as the next test shows.
             AppDelegate::reconfigured(t.controller, t.scheduler, kCorvid, platform::kDisplaySetModeFlag);
             t.scheduler.runUntilIdle();
         },
         "Could not connect to the display. Refresh and try again.", MonitorValue{30, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one world. ready() puts the description back, but nothing here takes out
        // an added registry node, and the case that adds one comes last.
        controller.reset();
        ready(spec);
        c.arrange(*this);
        write(c.control, c.value);
        EXPECT_EQ(message(kCorvidUUID), c.message);
        EXPECT_EQ(stored(c.control), c.stored);
        EXPECT_EQ(recorder.updates, 1);
    }
}

TEST_F(ControlWrites, AMonitorsServiceIsSearchedForOnceUntilItsDisplaysNextEvent) {
    ready(spec);
    // A second proxy under the same name: a search now finds no one service.
    world->addRegistryNode(world->portNodes(kCorvidUUID)[1]);
    // Goes through the service found earlier, so the ambiguous registry does not matter yet.
    write(MonitorControl::volume, 10);
    EXPECT_FALSE(message(kCorvidUUID));
    EXPECT_EQ(stored(MonitorControl::volume), (MonitorValue{10, 100}));
    AppDelegate::reconfigured(controller, scheduler, kCorvid, platform::kDisplaySetModeFlag);
    scheduler.runUntilIdle();
    write(MonitorControl::volume, 20);
    EXPECT_EQ(message(kCorvidUUID), "Could not connect to the display. Refresh and try again.");
    EXPECT_EQ(stored(MonitorControl::volume), (MonitorValue{10, 100}));
}

TEST_F(ControlWrites, NothingForAnUnreportedControlOrARefreshedMonitor) {
    ready(sim::DDCDescription{{{0x10, 50, 100}, {0x62, 30, 100}}, {}, {}});
    write(MonitorControl::input, 3);
    EXPECT_TRUE(world->i2cTraffic().empty());
    // The job is only queued at this point. The next call ends its lease before the queue runs,
    // and the job then stops without touching the bus.
    controller->writeMonitor(MonitorControl::volume, 40, physical(kCorvid));
    controller->updateHardware({}); // no monitor left before the job ran: every reading goes
    scheduler.runUntilIdle();
    EXPECT_TRUE(world->i2cTraffic().empty()); // its lease went with the snapshot
    EXPECT_EQ(messageCount(), 0u);
    EXPECT_EQ(recorder.updates, 0);
}

TEST_F(ControlWrites, AWriteWaitsForTheProbeThatHoldsTheQueue) {
    ready(spec);
    controller->updateHardware({physical(kCorvid)}); // Halvard gone: its snapshot goes, a new probe starts
    // Gives Halvard five codes to answer. One request for each, and two for the missing contrast,
    // make the seven counted below.
    world->setDDC(kHalvardUUID, spec);
    controller->probe(physical(kHalvard));
    // Both jobs share one hardware queue, so this write to another monitor waits until the probe's
    // round is over.
    controller->writeMonitor(MonitorControl::mute, 0, physical(kCorvid));
    scheduler.runUntilIdle();
    auto traffic = world->i2cTraffic();
    ASSERT_FALSE(traffic.empty());
    // Every exchange of the probe comes first: one DDC/CI exchange at a time.
    auto firstCorvid =
        std::find_if(traffic.begin(), traffic.end(), [](auto& t) { return t.monitor == kCorvidUUID; });
    EXPECT_TRUE(std::none_of(firstCorvid, traffic.end(), [](auto& t) { return t.monitor == kHalvardUUID; }));
    // Six Get requests, the one for contrast twice (this monitor has none).
    EXPECT_EQ(std::count_if(traffic.begin(), firstCorvid, [](auto& t) { return t.write; }), 7);
    EXPECT_EQ(stored(MonitorControl::mute), (MonitorValue{0, 2}));
}

} // namespace
} // namespace veluna::test
