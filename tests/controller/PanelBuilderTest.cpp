#include "controller/ControllerFixture.h"

using namespace veluna;
using namespace veluna::test;

namespace {

const std::string kOffUUID = "5B0C2E7A-1D3F-4A68-9C25-7E4F8B1A6D04";

class PanelBuilder : public ControllerFixture {
public:
    const DisplayWindow::Panel& panel(const std::string& uuid) {
        for (const auto& p : recorder.panels)
            if (p.display.uuid == uuid) return p;
        throw std::runtime_error("no panel for " + uuid);
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& p : recorder.panels)
            out.push_back(p.name);
        return out;
    }
};

TEST_F(PanelBuilder, OnePanelPerDisplayInOrderWithEveryField) {
    storePrefs(kCorvidUUID, DisplayPrefs(true, Rung{1920, 1080}));
    // A display turned off in an earlier run, which cannot be found to turn on again.
    PhysicalDisplay remembered;
    remembered.id = 9;
    remembered.uuid = kOffUUID;
    remembered.name = "Ostra 32";
    DisconnectedDisplay::save(defaults, {{kOffUUID, {remembered, "Ostra 32", false, std::nullopt}}});
    launch();
    settle();
    ASSERT_TRUE(controller->hidpi().sessions().contains(kCorvid));
    const auto& session = controller->hidpi().sessions().at(kCorvid);
    mirrorFromOutside(kHalvard, kBuiltin);
    const auto before = Displays::onlineIDs(system);
    controller->perform(WorkspaceAction{WorkspaceAction::AddVirtual{{1280, 720}}});
    settle();
    std::optional<platform::DisplayID> independent;
    for (auto id : Displays::onlineIDs(system))
        if (std::ranges::find(before, id) == before.end()) independent = id;
    ASSERT_TRUE(independent);
    controller->perform(DisplayAction{DisplayAction::Power{true}}, remembered);
    settle();
    recorder.panelDetails[kHalvard] = {"Halvard (panel)", false, 0};
    recorder.panelDetails[kCorvid] = {std::nullopt, false, 90};
    recorder.systemVolume = 1.5;
    recorder.colors = {{SystemColor::nightShift, true}};
    scheduler.advance(seconds(1)); // the display panel's last answer is a second old
    controller->updateControls();

    // Monitors by name (the bridge's name counts), the built-in panel, the free-standing display.
    EXPECT_EQ(names(), (std::vector<std::string>{"Corvid QH27", "Halvard (panel)", "Ostra 32",
                                                 "Built-in Display", recorder.panels.back().name}));
    EXPECT_TRUE(recorder.panels.back().isVirtual);
    EXPECT_EQ(recorder.panels.back().display.id, *independent);

    // Under virtual Veluna the monitor is listed once, with its virtual display's picture.
    const auto& corvid = panel(kCorvidUUID);
    EXPECT_EQ(corvid.frame, frame(session.virtualID));
    EXPECT_EQ(corvid.main, system.displays->isMain(session.virtualID));
    EXPECT_EQ(corvid.mode, system.displays->currentMode(session.virtualID));
    EXPECT_FALSE(corvid.mirrored);
    EXPECT_EQ(corvid.mirrorSource, session.virtualID);
    EXPECT_EQ(corvid.currentRung, (Rung{1920, 1080}));
    EXPECT_FALSE(corvid.rungs.empty());
    EXPECT_EQ(corvid.refreshRates, session.refreshRates);
    EXPECT_EQ(corvid.virtualRefreshRate, session.refreshRate);
    EXPECT_FALSE(corvid.rotation); // a mirror of its virtual display
    EXPECT_TRUE(corvid.restoreVirtualHiDPIOnLaunch);
    EXPECT_TRUE(corvid.canTogglePower);
    EXPECT_FALSE(corvid.message);
    EXPECT_FALSE(corvid.pending);
    EXPECT_TRUE(corvid.profile);
    for (const auto& r : corvid.references)
        EXPECT_NE(r.id, session.virtualID);
    for (const auto& p : recorder.panels)
        EXPECT_NE(p.display.id, session.virtualID); // the virtual display itself has no panel

    // A mirror: no virtual sizes, no details of the display panel but its name.
    const auto& halvard = panel(kHalvardUUID);
    EXPECT_TRUE(halvard.mirrored);
    EXPECT_EQ(halvard.mirrorSource, kBuiltin);
    EXPECT_TRUE(halvard.rungs.empty());
    EXPECT_FALSE(halvard.hdr);
    EXPECT_FALSE(halvard.rotation);
    EXPECT_FALSE(halvard.currentRung);
    EXPECT_EQ(halvard.mode, system.displays->currentMode(kHalvard));
    EXPECT_FALSE(halvard.nativeModes.empty());

    // The remembered display that is off, and the display with the only desktop.
    const auto& off = panel(kOffUUID);
    EXPECT_FALSE(off.connected);
    EXPECT_EQ(off.message,
              "Could not reconnect this display. Reopen the lid or reconnect the display cable.");
    EXPECT_FALSE(off.canTogglePower);
    EXPECT_FALSE(off.mode);
    EXPECT_TRUE(panel(kBuiltinUUID).builtIn);

    // Published with it: the selection (the first monitor), the clamped volume, the known colours.
    EXPECT_EQ(recorder.selectedID, kCorvidUUID);
    EXPECT_EQ(recorder.state.volume, 1.0);
    EXPECT_EQ(recorder.state.colors, (std::map<SystemColor, bool>{{SystemColor::nightShift, true}}));
    EXPECT_FALSE(recorder.state.login);
    EXPECT_EQ(recorder.statusPanels.size(), recorder.panels.size());
}

TEST_F(PanelBuilder, NicknamesSortAndReachTheStatusItem) {
    launch();
    settle();
    recorder.nicknames[kHalvardUUID] = "Archive";
    ASSERT_FALSE(panel(kHalvardUUID).rungs.empty());
    recorder.panelDetails[kHalvard] = {std::nullopt, true, 180};
    scheduler.advance(seconds(1));
    controller->updateControls();
    EXPECT_EQ(panel(kHalvardUUID).rotation, 180);
    EXPECT_EQ(panel(kHalvardUUID).hdr, true);
    EXPECT_TRUE(panel(kHalvardUUID).rungs.empty()); // HDR preferred: no virtual sizes
    EXPECT_EQ(names(), (std::vector<std::string>{"Halvard FD24", "Corvid QH27", "Built-in Display"}));
    EXPECT_EQ(recorder.statusPanels.front().identity.nickname, "Archive");

    // The selection moves on only when its display is gone: to the first monitor.
    recorder.selectedID = kCorvidUUID;
    controller->updateControls();
    EXPECT_EQ(recorder.selectedID, kCorvidUUID);
    world->unplug(kCorvidUUID);
    world->unplug(kHalvardUUID);
    settle();
    EXPECT_EQ(recorder.selectedID, kBuiltinUUID);
}

TEST_F(PanelBuilder, TheDisplayPanelIsAskedOnceASecondForTheSameDisplays) {
    launch();
    settle();
    scheduler.advance(seconds(1));
    const int reads = recorder.detailReads;
    controller->updateControls();
    controller->updateControls();
    EXPECT_EQ(recorder.detailReads, reads + 1);
    scheduler.advance(seconds(1));
    controller->updateControls();
    EXPECT_EQ(recorder.detailReads, reads + 2);
    world->unplug(kHalvardUUID); // the event drops the cache, the new set would miss it anyway
    world->flushEvents();
    scheduler.runUntilIdle();
    controller->updateControls();
    EXPECT_EQ(recorder.detailReads, reads + 3);
}

TEST_F(PanelBuilder, BrokenMirroringAndHardwareReadings) {
    // The monitors answer on the test's virtual time, until the controller goes.
    world->setMonitorClock(&scheduler);
    struct Answering {
        ControllerFixture& test;
        ~Answering() {
            test.controller.reset();
            test.world->setMonitorClock(nullptr);
        }
    } answering{*this};
    storePrefs(kCorvidUUID, DisplayPrefs(true, Rung{1920, 1080}));
    launch();
    settle();
    ASSERT_TRUE(controller->hidpi().sessions().contains(kCorvid));
    mirrorFromOutside(kCorvid, platform::kNullDisplay);
    controller->updateControls(); // before the pass tears the session down
    EXPECT_EQ(panel(kCorvidUUID).message, "Mirroring disconnected. Turn Veluna off and on again.");
    // An action's own message wins.
    recorder.panelAccepts = false;
    controller->perform(DisplayAction{DisplayAction::Rotation{90}}, physical(kCorvid));
    EXPECT_EQ(panel(kCorvidUUID).message, "Rotation unavailable. Check System Settings.");
    recorder.panelAccepts = true;

    // A dragged level shows at once, before the monitor confirms it.
    const auto* reading = controller->hardware().snapshot(kCorvidUUID);
    ASSERT_TRUE(reading); // probed by the rebuilds
    const auto volume = reading->values.at(MonitorControl::volume);
    const auto brightness = reading->values.at(MonitorControl::brightness);
    const double ddcBrightness = double(brightness.current) / brightness.maximum;
    controller->setLevel(LevelKind::volume, 0.505, false, physical(kCorvid), kCorvid);
    controller->updateControls();
    const auto& corvid = panel(kCorvidUUID);
    EXPECT_EQ(corvid.hardware.at(MonitorControl::volume),
              (MonitorValue{std::uint16_t(std::lround(0.505 * volume.maximum)), volume.maximum}));
    EXPECT_EQ(corvid.brightness, ddcBrightness);
    EXPECT_NEAR(panel(kBuiltinUUID).brightness.value(), 0.8, 1e-6); // the system's own reading

    // The system's brightness of a panel wins over the DDC/CI reading, unless it is out of range.
    world->setBrightnessControl(kCorvidUUID, 0.25f);
    controller->updateControls();
    EXPECT_EQ(panel(kCorvidUUID).brightness, 0.25);
    world->setBrightnessControl(kCorvidUUID, 1.5f);
    world->setBrightnessControl(kBuiltinUUID, std::nullopt);
    controller->updateControls();
    EXPECT_EQ(panel(kCorvidUUID).brightness, ddcBrightness);
    EXPECT_FALSE(panel(kBuiltinUUID).brightness);

    // A reading goes with its display's number, and the level drafts with it.
    ASSERT_TRUE(world->unplug(kCorvidUUID));
    ASSERT_TRUE(world->replug(kCorvidUUID));
    world->flushEvents();
    scheduler.runUntilIdle();
    const auto* now = controller->hardware().snapshot(kCorvidUUID);
    EXPECT_TRUE(!now || now->id != kCorvid);
    EXPECT_FALSE(controller->hardware().levelDrafts.contains({kCorvidUUID, LevelKind::volume}));
}

} // namespace
