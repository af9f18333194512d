/*
 * Turns displays off and on through the controller while the simulated world holds each power
 * change until the test lands it. The fixture puts a forwarding display list into the system
 * before launch, so a test can make reads fail at a chosen moment. A change takes three steps: the
 * request, landPowerChanges(), then settle() for the controller to see the outcome. Leaving out
 * the landing plays a change that never takes effect.
 */
#include "controller/ControllerFixture.h"
#include "core/Json.h"

using namespace veluna;
using namespace veluna::test;

namespace {

// The private display list, forwarded, with a switch that makes reading it fail.
class FlakyDisplayList final : public platform::DisplayList {
public:
    explicit FlakyDisplayList(platform::DisplayList& real) : real_(real) {}
    bool failing = false;
    std::expected<std::vector<DisplayID>, platform::ErrorCode>
    displayList(std::size_t maximum) const override {
        if (failing) return std::unexpected(platform::kErrorFailure);
        return real_.displayList(maximum);
    }
    platform::ErrorCode configureDisplayEnabled(platform::ConfigRef c, DisplayID d, bool on) override {
        return real_.configureDisplayEnabled(c, d, on);
    }

private:
    platform::DisplayList& real_;
};

class Power : public ControllerFixture {
public:
    Power() {
        system.displayList = &list;
        // Power changes land when the test says so, at a point of virtual time it chooses.
        world->holdPowerChanges(true);
        launch();
        settle();
    }
    // The controller uses the forwarding list until it ends.
    ~Power() override { controller.reset(); }
    void turn(bool on, const std::string& uuid) {
        controller->setDisplayEnabled(uuid, {.on = on});
        world->landPowerChanges();
        settle(seconds(2));
    }
    bool online(DisplayID id) const { return system.displays->isOnline(id); }
    // Built before the constructor body, which hands out its address, and destroyed before the
    // base class's members, so the destructor above has to drop the controller first.
    FlakyDisplayList list{*app};
};

TEST_F(Power, AtLeastOnePhysicalDisplayStaysOnAndTheOthersAreRemembered) {
    turn(false, kHalvardUUID);
    EXPECT_FALSE(online(kHalvard));
    turn(false, kCorvidUUID);
    EXPECT_FALSE(online(kCorvid));
    EXPECT_FALSE(controller->powerChange());
    EXPECT_EQ(controller->disconnected().size(), 2u);
    EXPECT_EQ(messageCount(), 0u);

    // Two of the three physical displays are already off, so this request would leave none: it is
    // refused with a message.
    turn(false, kBuiltinUUID);
    EXPECT_TRUE(online(kBuiltin));
    EXPECT_EQ(controller->message(kBuiltinUUID), "Keep at least one physical display active.");

    // The remembered displays survive a restart of the application.
    auto stored = DisconnectedDisplay::load(defaults);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored.at(kCorvidUUID).name, "Corvid QH27");
    EXPECT_EQ(stored.at(kCorvidUUID).hardwareID, (DisplayPower::HardwareID{17185, 10023, 27014401}));

    turn(true, kHalvardUUID);
    EXPECT_TRUE(online(kHalvard));
    EXPECT_FALSE(controller->disconnected().contains(kHalvardUUID));
    // Quitting turns the rest back on and forgets them; the key goes with the last one.
    controller->applicationWillTerminate();
    // The enables asked for on quitting are held like other power changes, so Corvid comes online
    // only after this.
    world->landPowerChanges();
    settle(seconds(1));
    EXPECT_TRUE(online(kCorvid));
    controller->clearReconnectedDisplays();
    EXPECT_TRUE(controller->disconnected().empty());
    EXPECT_FALSE(defaults.value(DisconnectedDisplay::key));
}

TEST_F(Power, WithNoDesktopLeftOneRememberedDisplayComesBack) {
    turn(false, kHalvardUUID);
    turn(false, kCorvidUUID);
    ASSERT_TRUE(world->unplug(kBuiltinUUID)); // the lid closes
    // Gives the controller time to notice that no desktop is left and to ask for a display back
    // before anything is landed.
    settle(seconds(0.5));
    world->landPowerChanges();
    settle(seconds(2));
    EXPECT_TRUE(online(kCorvid) || online(kHalvard));
    EXPECT_EQ(controller->disconnected().size(), 1u);
}

TEST_F(Power, AnUnreadableDisplayListIsNotADisplayTurnedOff) {
    controller->setDisplayEnabled(kHalvardUUID, {.on = false});
    // Set after the request and with no landing, so Halvard is still on while the reads fail. A
    // failed read must end the change with a message, not count as proof that the display has
    // gone.
    list.failing = true;
    settle(seconds(2));
    EXPECT_FALSE(controller->powerChange());
    EXPECT_EQ(controller->message(kHalvardUUID), "macOS could not turn off this display.");
}

TEST_F(Power, ARequestIsIgnoredWhileAnotherChangeOrAnEnableIsInFlight) {
    controller->setDisplayEnabled(kHalvardUUID, {.on = false});
    ASSERT_EQ(controller->powerChange(), kHalvardUUID);
    controller->setDisplayEnabled(kCorvidUUID, {.on = false});
    // The Halvard change is never landed, so this wait also lets it expire; the second half starts
    // with no power change in flight.
    settle(seconds(2));
    EXPECT_TRUE(online(kCorvid));

    // There is no settle() between these two calls, because the toggle must still be under way
    // when the power request arrives.
    controller->toggleDisplay(physical(kCorvid));
    controller->setDisplayEnabled(kCorvidUUID, {.on = false});
    EXPECT_FALSE(controller->powerChange());
    settle();
    EXPECT_TRUE(online(kCorvid));
}

TEST(DisconnectedDisplayTest, OneUnreadableEntryDoesNotForgetTheOthers) {
    MemoryDefaults defaults;
    PhysicalDisplay display;
    display.uuid = "A";
    display.name = "Monitor";
    auto good = json::encode(DisconnectedDisplay{display, "Monitor", false, std::nullopt});
    json::Json stored = {{"A", good}, {"B", {{"name", "no display member"}, {"builtIn", false}}}};
    defaults.set(DisconnectedDisplay::key, toBytes(stored.dump()));
    auto read = DisconnectedDisplay::load(defaults);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_FALSE(read.at("A").hardwareID); // written without one, it still decodes
    // The next write keeps what it could not read.
    DisconnectedDisplay::save(defaults, {});
    // Saving an empty map removes the main key, yet the entry that failed to decode is kept under
    // a second key.
    EXPECT_FALSE(defaults.value(DisconnectedDisplay::key));
    EXPECT_TRUE(defaults.value(std::string(DisconnectedDisplay::key) + ".unreadable"));
}

} // namespace
