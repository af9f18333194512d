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
    launch();
    settle();
    ASSERT_TRUE(controller->hidpi->sessions().contains(kCorvid));
    const auto& session = controller->hidpi->sessions().at(kCorvid);
    mirrorFromOutside(kHalvard, kBuiltin);
    std::optional<platform::DisplayID> independent;
    controller->virtualDisplays.create({1280, 720}, [&](auto id) { independent = id; });
    settle();
    ASSERT_TRUE(independent);
    PhysicalDisplay remembered;
    remembered.id = 9;
    remembered.uuid = kOffUUID;
    remembered.name = "Ostra 32";
    controller->disconnected[kOffUUID] = DisconnectedDisplay{remembered, "Ostra 32", false, std::nullopt};
    controller->lastErrors[kOffUUID] = "earlier";
    recorder.panelDetails[kHalvard] = {"Halvard (panel)", false, 0};
    recorder.panelDetails[kCorvid] = {std::nullopt, false, 90};
    recorder.systemVolume = 1.5;
    recorder.colors = {{SystemColor::nightShift, true}};
    controller->nativePanelSnapshot.reset();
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
    EXPECT_EQ(off.message, "earlier");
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
    controller->nativePanelSnapshot.reset();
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
    controller->nativePanelSnapshot.reset();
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
    storePrefs(kCorvidUUID, DisplayPrefs(true, Rung{1920, 1080}));
    launch();
    settle();
    ASSERT_TRUE(controller->hidpi->sessions().contains(kCorvid));
    mirrorFromOutside(kCorvid, platform::kNullDisplay);
    controller->updateControls(); // before the pass tears the session down
    EXPECT_EQ(panel(kCorvidUUID).message, "Mirroring disconnected. Turn Veluna off and on again.");
    controller->lastErrors[kCorvidUUID] = "an action's own text";
    controller->updateControls();
    EXPECT_EQ(panel(kCorvidUUID).message, "an action's own text");

    // A dragged level shows at once; a reading under another display's number is dropped with
    // its drafts and requests.
    auto& hw = controller->hardware;
    HardwareSnapshot halvardReading;
    halvardReading.id = kHalvard;
    halvardReading.ticket = "t1";
    halvardReading.values = {{MonitorControl::volume, {10, 100}}, {MonitorControl::brightness, {30, 60}}};
    hw.store(kHalvardUUID, halvardReading);
    HardwareSnapshot misnumbered;
    misnumbered.id = kCorvid;
    misnumbered.ticket = "t2";
    misnumbered.values = {{MonitorControl::brightness, {1, 2}}};
    hw.store(kBuiltinUUID, misnumbered);
    hw.levelDrafts[{kHalvardUUID, LevelKind::volume}] = 0.505;
    hw.levelDrafts[{kBuiltinUUID, LevelKind::brightness}] = 0.2;
    hw.levelRequests[{kHalvardUUID, LevelKind::volume}] = {physical(kHalvard), "old", 5, false};
    controller->updateControls();
    const auto& halvard = panel(kHalvardUUID);
    EXPECT_EQ(halvard.hardware.at(MonitorControl::volume), (MonitorValue{51, 100}));
    EXPECT_EQ(halvard.brightness, 0.5);
    EXPECT_FALSE(hw.hardware().contains(kBuiltinUUID));
    EXPECT_TRUE(hw.levelDrafts.contains({kHalvardUUID, LevelKind::volume}));
    EXPECT_FALSE(hw.levelDrafts.contains({kBuiltinUUID, LevelKind::brightness}));
    EXPECT_TRUE(hw.levelRequests.empty());                          // its ticket is not the reading's
    EXPECT_NEAR(panel(kBuiltinUUID).brightness.value(), 0.8, 1e-6); // the system's own reading

    // The system's brightness of a panel wins over the DDC/CI reading, unless it is out of range.
    world->setBrightnessControl(kHalvardUUID, 0.25f);
    controller->updateControls();
    EXPECT_EQ(panel(kHalvardUUID).brightness, 0.25);
    world->setBrightnessControl(kHalvardUUID, 1.5f);
    world->setBrightnessControl(kBuiltinUUID, std::nullopt);
    controller->updateControls();
    EXPECT_EQ(panel(kHalvardUUID).brightness, 0.5);
    EXPECT_FALSE(panel(kBuiltinUUID).brightness);
}

} // namespace
