// The DDC/CI transport against the simulated monitors: exact bytes and waits, reply checks, the
// registry search and the brightness step rule.
#include <cmath>

#include "app/hardware/DDCMessages.h"
#include "ddc/BusFixture.h"

namespace veluna::test {
namespace {

using ddc::Bytes;
using sim::world::DDCFault;

TEST(DDCMessages, RequestBytesByControl) {
    struct Case {
        MonitorControl control;
        Bytes get;
    };
    // The last byte is the XOR of those before it with 0x3F: for brightness 0x82 ^ 0x01 ^ 0x10 is
    // 0x93, and 0x93 ^ 0x3F is 0xAC.
    for (const auto& c : {Case{MonitorControl::mute, {0x82, 0x01, 0x8D, 0x31}},
                          Case{MonitorControl::brightness, {0x82, 0x01, 0x10, 0xAC}},
                          Case{MonitorControl::volume, {0x82, 0x01, 0x62, 0xDE}}})
        EXPECT_EQ(ddc::getRequest(c.control), c.get) << int(c.control);
    // The value follows the code with its high byte first, so 50 becomes 0x00, 0x32. The seed 0x3F
    // equals 0x6E ^ 0x51, where 0x6E is the chip address 0x37 shifted left by one.
    EXPECT_EQ(ddc::withChecksum(ddc::setMessage(MonitorControl::brightness, 50), 0x3F),
              (Bytes{0x84, 0x03, 0x10, 0x00, 0x32, 0x9A}));
    EXPECT_EQ(ddc::withChecksum(ddc::setMessage(MonitorControl::input, 0x1234), 0x3F),
              (Bytes{0x84, 0x03, 0x60, 0x12, 0x34, std::uint8_t(0x3F ^ 0x84 ^ 0x03 ^ 0x60 ^ 0x12 ^ 0x34)}));
}

TEST(DDCMessages, EverySingleByteMutationOfAReplyIsRejected) {
    // Byte 4 is the control code, bytes 6 and 7 are the maximum (0x0064 = 100), bytes 8 and 9 the
    // current value (0x0032 = 50), high byte first.
    Bytes good{0x6E, 0x88, 0x02, 0x00, 0x10, 0x00, 0x00, 0x64, 0x00, 0x32};
    // Byte 10 is the checksum, with 0x50 as its seed. The zero bytes are left out, since XOR with
    // zero changes nothing.
    good.push_back(std::uint8_t(0x50 ^ 0x6E ^ 0x88 ^ 0x02 ^ 0x10 ^ 0x64 ^ 0x32));
    ASSERT_EQ(ddc::parseReply(good, MonitorControl::brightness), (MonitorValue{50, 100}));
    EXPECT_EQ(ddc::parseReply(good, MonitorControl::contrast), std::nullopt);
    for (std::size_t i = 0; i < good.size(); ++i) {
        auto bad = good;
        bad[i] ^= 0x01;
        EXPECT_EQ(ddc::parseReply(bad, MonitorControl::brightness), std::nullopt) << "byte " << i;
        // With the checksum made to fit, only the type code (byte 5) and the values may change.
        if (i == 10) continue;
        // Now the checksum fits again and the other checks have to do the work: a change in bytes
        // 0 to 4 is still refused, while byte 9 going from 0x32 to 0x33 is simply a current value
        // of 51.
        bad[10] = ddc::withChecksum({bad.begin(), bad.begin() + 10}, 0x50).back();
        EXPECT_EQ(ddc::parseReply(bad, MonitorControl::brightness).has_value(), i >= 5) << "byte " << i;
    }
    EXPECT_EQ(ddc::parseReply(std::span(good).first(10), MonitorControl::brightness), std::nullopt);
}

TEST(DDCMessages, PropertyReaders) {
    // The vendor keeps its byte order and the product is swapped: 0xA0C1 becomes C1A0. Of a wider
    // product number, as in the next line, the low 16 bits count.
    EXPECT_EQ(ddc::edidPrefix(0x10AC, 0xA0C1), "10ACC1A0");
    EXPECT_EQ(ddc::edidPrefix(0x10AC, 0x7A0C1), "10ACC1A0");
    // Properties are JSON text, so a string brings its own quotes, and a number or a broken string
    // gives nothing.
    EXPECT_EQ(ddc::textProperty(R"("External")"), "External");
    EXPECT_EQ(ddc::textProperty("7"), std::nullopt);
    EXPECT_EQ(ddc::textProperty("\"unterminated"), std::nullopt);
    // The largest value of 32 bits. The first bad case is one more and must be refused, not
    // wrapped to 0.
    EXPECT_EQ(ddc::serialNumberProperty(R"({"ProductAttributes":{"SerialNumber":4294967295}})"), 4294967295u);
    for (auto bad :
         {R"({"ProductAttributes":{"SerialNumber":4294967296}})",
          R"({"ProductAttributes":{"SerialNumber":-1}})", R"({"ProductAttributes":{"SerialNumber":"7"}})",
          R"({"ProductAttributes":7})", R"({})", "[]", "{"})
        EXPECT_EQ(ddc::serialNumberProperty(bad), std::nullopt) << bad;
    // The parent is the path component before the last, up to its @. Empty components do not
    // count, so in the next path AppleCLCD2 has no parent.
    EXPECT_EQ(ddc::framebufferParent("IOService:/a/b/dispext1@A0/AppleCLCD2"), "dispext1");
    EXPECT_EQ(ddc::framebufferParent("//AppleCLCD2//"), std::nullopt);
    EXPECT_EQ(ddc::framebufferParent(""), std::nullopt);
}

TEST(MonitorHardwareSteps, BrightnessStepRule) {
    struct Case {
        MonitorValue from;
        std::uint16_t toward, next;
    };
    // The largest step is 0.14 of the maximum, rounded, and at least 1: 14 of 100, 9175 of 65535,
    // and 1 of 3, where 0.42 would round to no movement at all. Close to the goal half the rest is
    // taken, as from 84 to 92 or 37 to 33, and a rest of 2 goes in one step.
    for (const auto& c :
         {Case{{0, 100}, 100, 14}, Case{{98, 100}, 100, 100}, Case{{50, 100}, 52, 52}, Case{{0, 3}, 3, 1},
          Case{{84, 100}, 100, 92}, Case{{100, 100}, 30, 86}, Case{{37, 100}, 30, 33},
          Case{{40, 100}, 40, 40}, Case{{1, 0}, 0, 0}, Case{{0, 65535}, 65535, 9175}})
        EXPECT_EQ(MonitorHardware::nextBrightnessStep(c.from, c.toward), c.next)
            << c.from.current << "/" << c.from.maximum << " -> " << c.toward;
}

class Transport : public BusFixture {};

TEST_F(Transport, GetAndSetSpeakTheExactBytesWithTheirWaits) {
    auto service = corvidService();
    ASSERT_TRUE(service);
    world->clearI2CTraffic();
    auto start = scheduler.now();
    // Reading waits 20 ms, sends the request and collects the reply 50 ms later. Setting waits 20
    // ms and sends; it does not read back, so the two calls make three transfers.
    EXPECT_EQ(MonitorHardware::value(MonitorControl::brightness, *service, *queue), (MonitorValue{50, 100}));
    EXPECT_TRUE(MonitorHardware::set(MonitorControl::brightness, 50, *service, *queue));
    auto traffic = world->i2cTraffic();
    ASSERT_EQ(traffic.size(), 3u);
    EXPECT_TRUE(traffic[0].write);
    EXPECT_EQ(traffic[0].chip, 0x37u);
    EXPECT_EQ(traffic[0].address, 0x51u);
    EXPECT_EQ(traffic[0].bytes, (Bytes{0x82, 0x01, 0x10, 0xAC}));
    EXPECT_EQ(traffic[0].at - start, std::chrono::milliseconds(20));
    EXPECT_FALSE(traffic[1].write);
    EXPECT_EQ(traffic[1].address, 0u);
    EXPECT_EQ(traffic[1].bytes.size(), 11u);
    EXPECT_EQ(traffic[1].at - traffic[0].at, std::chrono::milliseconds(50));
    EXPECT_EQ(traffic[2].bytes, (Bytes{0x84, 0x03, 0x10, 0x00, 0x32, 0x9A}));
    EXPECT_EQ(traffic[2].at - traffic[1].at, std::chrono::milliseconds(20));
}

TEST_F(Transport, ABadFirstReplyIsAskedAgainOnceAndNoMore) {
    auto service = corvidService();
    ASSERT_TRUE(service);
    auto writes = [&] {
        int n = 0;
        for (const auto& t : world->i2cTraffic())
            n += t.write;
        return n;
    };
    for (auto fault : {DDCFault::badChecksum, DDCFault::unsupported, DDCFault::otherCode,
                       DDCFault::readStatus, DDCFault::writeStatus}) {
        world->clearI2CTraffic();
        // One fault spoils the first attempt and the second brings {70, 100}; with two, below,
        // both are lost and no third follows. A failed write is in the traffic too, so the count
        // is 2 for each fault.
        world->ddcFault(kCorvidMonitor, fault, 1);
        EXPECT_EQ(MonitorHardware::value(MonitorControl::contrast, *service, *queue), (MonitorValue{70, 100}))
            << int(fault);
        EXPECT_EQ(writes(), 2) << int(fault);
        world->clearI2CTraffic();
        world->ddcFault(kCorvidMonitor, fault, 2);
        EXPECT_EQ(MonitorHardware::value(MonitorControl::contrast, *service, *queue), std::nullopt)
            << int(fault);
        EXPECT_EQ(writes(), 2) << int(fault);
    }
    // Setting has no second attempt: a single fault makes it fail, and volume stays at 30.
    world->ddcFault(kCorvidMonitor, DDCFault::writeStatus, 1);
    EXPECT_FALSE(MonitorHardware::set(MonitorControl::volume, 10, *service, *queue));
    EXPECT_EQ(world->vcp(kCorvidMonitor, 0x62)->current, 30);
}

TEST_F(Transport, AReplyIsThereOnlyOnceTheMonitorHadItsTime) {
    auto service = corvidService();
    ASSERT_TRUE(service);
    auto request = ddc::getRequest(MonitorControl::brightness);
    ASSERT_EQ(system.monitorBus->writeI2C(service->ref(), 0x37, 0x51, request), 0);
    // Any queue of this scheduler moves the clock that the monitors answer by, so its name does
    // not matter. The wait is 1 ms short of what the monitor needs.
    scheduler.serialQueue("x")->sleep(std::chrono::milliseconds(49));
    auto early = system.monitorBus->readI2C(service->ref(), 0x37, 0, 11);
    // The early read succeeds as a transfer; its bytes are what is no valid reply. The request
    // stays open, and the read 1 ms later gets the answer to it.
    ASSERT_TRUE(early);
    EXPECT_EQ(ddc::parseReply(*early, MonitorControl::brightness), std::nullopt);
    scheduler.serialQueue("x")->sleep(std::chrono::milliseconds(1));
    auto ready = system.monitorBus->readI2C(service->ref(), 0x37, 0, 11);
    EXPECT_EQ(ddc::parseReply(ready.value(), MonitorControl::brightness), (MonitorValue{50, 100}));
}

TEST_F(Transport, UnsupportedCodesAndMonitorsWithoutDDCAnswerNothing) {
    auto halvard = MonitorHardware::service(system, physical(kHalvardID));
    ASSERT_TRUE(halvard); // the port is there, nobody answers on it
    EXPECT_EQ(MonitorHardware::value(MonitorControl::brightness, *halvard, *queue), std::nullopt);
    EXPECT_FALSE(MonitorHardware::set(MonitorControl::brightness, 10, *halvard, *queue));
    world->setDDC(kCorvidMonitor, sim::DDCDescription{{{0x10, 5, 10}}, {}, {}});
    auto corvid = corvidService();
    EXPECT_EQ(MonitorHardware::value(MonitorControl::contrast, *corvid, *queue), std::nullopt);
    EXPECT_EQ(MonitorHardware::value(MonitorControl::brightness, *corvid, *queue), (MonitorValue{5, 10}));
}

TEST_F(Transport, AMonitorUnpluggedBetweenRequestAndReplyGivesNothing) {
    auto service = corvidService();
    ASSERT_TRUE(service);
    ASSERT_EQ(
        system.monitorBus->writeI2C(service->ref(), 0x37, 0x51, ddc::getRequest(MonitorControl::brightness)),
        0);
    // The service was found before the monitor went; from now on both the raw read and the full
    // exchange come back empty.
    world->unplug(kCorvidMonitor);
    EXPECT_FALSE(system.monitorBus->readI2C(service->ref(), 0x37, 0, 11));
    EXPECT_EQ(MonitorHardware::value(MonitorControl::brightness, *service, *queue), std::nullopt);
    // Back under a new ID it is another connection: the old service stays dead.
    world->replug(kCorvidMonitor);
    EXPECT_EQ(MonitorHardware::value(MonitorControl::brightness, *service, *queue), std::nullopt);
}

class ServiceSearch : public BusFixture {
public:
    // Index 0 is the framebuffer node and index 1 the external proxy; at() throws if there are
    // fewer.
    sim::world::RegistryNode node(std::size_t index) { return world->portNodes(kCorvidMonitor).at(index); }
    static std::string renamed(std::string path, const std::string& from, const std::string& to) {
        // Goes on behind the inserted text, so a replacement that contains the searched text is
        // not replaced again.
        for (auto at = path.find(from); at != std::string::npos; at = path.find(from, at + to.size()))
            path.replace(at, from.size(), to);
        return path;
    }
};

TEST_F(ServiceSearch, FindsTheOneServiceAndReleasesEveryOther) {
    {
        auto service = corvidService();
        EXPECT_TRUE(service);
        // One service stays open for as long as the returned object lives; the end of the block
        // brings the count to 0.
        EXPECT_EQ(world->openAVServices(), 1u);
        // A service of another monitor's port does not reach this one.
        EXPECT_TRUE(MonitorHardware::service(system, physical(kHalvardID)));
        EXPECT_EQ(world->openAVServices(), 1u);
    }
    EXPECT_EQ(world->openAVServices(), 0u);
    // The built-in panel's proxy is not external.
    EXPECT_FALSE(MonitorHardware::service(system, physical(kBuiltinID)));
    // A stale ID that now names no display with this UUID.
    auto stale = physical(kCorvidID);
    // The ID still names a display, but under another UUID, and both have to agree.
    stale.uuid = "D4A7B913-5E2C-4F86-A03B-9C1E6D2F7A03";
    EXPECT_FALSE(MonitorHardware::service(system, stale));
    auto without = system;
    without.monitorBus = nullptr;
    EXPECT_FALSE(MonitorHardware::service(without, physical(kCorvidID)));
}

TEST_F(ServiceSearch, RegistryScenarios) {
    struct Case {
        const char* what;
        std::function<void(ServiceSearch&)> arrange;
        bool found;
    };
    const std::vector<Case> cases{
        {"the same parent under the other class",
         [](ServiceSearch& t) {
             auto fb = t.node(0);
             fb.className = "IOMobileFramebufferShim";
             t.world->addRegistryNode(fb);
         },
         true},
        {"two framebuffers of one class, one parent",
         [](ServiceSearch& t) { t.world->addRegistryNode(t.node(0)); }, true},
        {"another parent name",
         [](ServiceSearch& t) {
             auto fb = t.node(0);
             // The added framebuffer looks like the same monitor under another parent, so the
             // search cannot tell which parent's proxy to take. The @ keeps the pattern from
             // matching longer names that begin with dispext1.
             fb.path = renamed(fb.path, "dispext1@", "dispext7@");
             t.world->addRegistryNode(fb);
         },
         false},
        {"another parent with another serial",
         [](ServiceSearch& t) {
             auto fb = t.node(0);
             fb.path = renamed(fb.path, "dispext1@", "dispext7@");
             // A different, readable serial rules the added node out, and the search is unique
             // again.
             fb.properties["DisplayAttributes"] = R"({"ProductAttributes":{"SerialNumber":1}})";
             t.world->addRegistryNode(fb);
         },
         true},
        {"another parent whose serial is unreadable",
         [](ServiceSearch& t) {
             auto fb = t.node(0);
             fb.path = renamed(fb.path, "dispext1@", "dispext7@");
             // A serial given as text cannot be read and so does not rule the node out: two
             // parents remain.
             fb.properties["DisplayAttributes"] = R"({"ProductAttributes":{"SerialNumber":"x"}})";
             t.world->addRegistryNode(fb);
         },
         false},
        {"a second external proxy with the name",
         [](ServiceSearch& t) { t.world->addRegistryNode(t.node(1)); }, false},
        {"a proxy of dispext10",
         [](ServiceSearch& t) {
             auto proxy = t.node(1);
             // The new name begins with dispext1, so a comparison by prefix would take it for a
             // second match.
             proxy.path = renamed(proxy.path, "dispext1:", "dispext10:");
             t.world->addRegistryNode(proxy);
         },
         true},
        {"a second proxy that is not external",
         [](ServiceSearch& t) {
             auto proxy = t.node(1);
             proxy.properties["Location"] = R"("Embedded")";
             t.world->addRegistryNode(proxy);
         },
         true},
        {"a framebuffer path too long for the buffer",
         [](ServiceSearch& t) {
             auto fb = t.node(0);
             // The node is passed over for its length. Were it read, its parent dispext7 would
             // make the search ambiguous as above.
             fb.path = std::string(600, 'x') + "/dispext7@0/AppleCLCD2";
             t.world->addRegistryNode(fb);
         },
         true},
    };
    for (const auto& c : cases) {
        // Each case changes the registry and so gets a world of its own. The connection goes
        // before the world it belongs to, and the clock and the platform have to be set again for
        // the new one.
        app.reset();
        world = sim::World::builtin();
        world->setMonitorClock(&scheduler);
        app = world->connect();
        system = app->platform();
        c.arrange(*this);
        EXPECT_EQ(corvidService().has_value(), c.found) << c.what;
        EXPECT_EQ(world->openAVServices(), 0u) << c.what;
    }
}

TEST_F(ServiceSearch, SerialZeroIsNotLookedAt) {
    // Vendor 4268 is 0x10AC and model 41153 is 0xA0C1, which gives the prefix 10ACC1A0 checked
    // below.
    auto text =
        R"({"displays":[{"id":5,"uuid":"8F2D4C61-0A9B-4E37-B5C8-2D7E1F3A9B02","name":"N","vendor":4268,
        "model":41153,"serial":0,"sizeInMillimeters":[0,0],"origin":{"x":0,"y":0},"currentMode":1,
        "modes":[{"ioModeID":1,"width":800,"height":600,"pixelWidth":800,"pixelHeight":600,"refreshRate":60}],
        "ddc":{"vcp":[{"code":16,"current":1,"maximum":2}]}}]})";
    app.reset();
    world = std::make_unique<sim::World>(sim::parseWorld(text, "t").value());
    app = world->connect();
    system = app->platform();
    auto fb = world->portNodes(kCorvidMonitor).at(0);
    EXPECT_EQ(ddc::textProperty(fb.properties["EDID UUID"])->substr(0, 8), "10ACC1A0");
    // The display's own serial is 0, so this 99 is not compared with it.
    fb.properties["DisplayAttributes"] = R"({"ProductAttributes":{"SerialNumber":99}})";
    world->addRegistryNode(fb);
    EXPECT_TRUE(MonitorHardware::service(system, physical(5)));
}

TEST_F(Transport, SystemBrightnessOfPanels) {
    // 0.8 has no exact float, hence the tolerance; 0.25 has one and is compared directly below.
    EXPECT_NEAR(MonitorHardware::displayServicesBrightness(system, kBuiltinID).value(), 0.8, 1e-6);
    EXPECT_EQ(MonitorHardware::displayServicesBrightness(system, kCorvidID), std::nullopt);
    EXPECT_EQ(system.brightness->setBrightness(kBuiltinID, 0.25f), 0);
    EXPECT_EQ(MonitorHardware::displayServicesBrightness(system, kBuiltinID), 0.25);
    EXPECT_NE(system.brightness->setBrightness(kCorvidID, 0.25f), 0);
    auto without = system;
    without.brightness = nullptr;
    EXPECT_EQ(MonitorHardware::displayServicesBrightness(without, kBuiltinID), std::nullopt);
}

} // namespace
} // namespace veluna::test
