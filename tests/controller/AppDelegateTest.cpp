#include "controller/ControllerFixture.h"

using namespace veluna;
using namespace veluna::test;

namespace {

class Controller : public ControllerFixture {};

TEST_F(Controller, LaunchRunsItsStepsInOrderAndReconcilesHalfASecondLater) {
    // Without monitor hardware: the waits of real probes would pass the half second on the
    // hardware queue's virtual time.
    system.monitorBus = nullptr;
    system.brightness = nullptr;
    launch();
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"createStatusItem", "updateStatusItem 0", "observeWake",
                                                      "installMainMenu", "makeControls", "updateControls",
                                                      "updateStatusItem 3", "controls.show"}));
    // The first probe rounds (finding no monitor service) also rebuild the panels as they finish.
    scheduler.advance(seconds(0.49));
    const int beforePass = recorder.updates;
    scheduler.advance(seconds(0.01));
    EXPECT_EQ(recorder.updates, beforePass + 1); // the first pass ends by republishing the panels
    // Re-opening shows the same console again.
    EXPECT_FALSE(controller->applicationShouldHandleReopen(false));
    EXPECT_EQ(recorder.log.back(), "controls.show");
    EXPECT_EQ(std::count(recorder.log.begin(), recorder.log.end(), "makeControls"), 1);
}

TEST_F(Controller, ABurstOfCallbacksGivesOnePassHalfASecondAfterTheLast) {
    launch();
    settle();
    const int before = recorder.updates;
    for (int i = 0; i < 10; ++i) {
        AppDelegate::reconfigured(controller, scheduler, kCorvid, platform::kDisplaySetModeFlag);
        scheduler.advance(seconds(0.3 / 9));
    }
    // The last callback came at 0.3 s (give or take the step); nothing runs until 0.5 s after it.
    scheduler.advance(seconds(0.5 - 0.3 / 9 - 0.001));
    EXPECT_EQ(recorder.updates, before);
    scheduler.advance(seconds(0.002));
    EXPECT_EQ(recorder.updates, before + 1);
    scheduler.advance(seconds(60));
    EXPECT_EQ(recorder.updates, before + 1);
}

TEST_F(Controller, FlagsDecideWhatACallbackForgets) {
    struct Case {
        std::uint32_t flags;
        bool resetsRestore, dropsHardware;
    };
    const Case cases[] = {
        {platform::kDisplaySetModeFlag, false, false},
        {platform::kDisplayAddFlag, true, true},
        {platform::kDisplayRemoveFlag, true, true},
        {platform::kDisplayEnabledFlag, false, true},
        {platform::kDisplayDisabledFlag, false, true},
        {platform::kDisplayBeginConfigurationFlag, false, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.flags);
        // Halvard's remembered native mode is in effect; Corvid's restores of virtual Veluna ran
        // out (refused: the monitor uses HDR); both monitors were read.
        controller.reset();
        DisplayPrefs native(false);
        native.rememberNativeMode(ModeSignature::from(*system.displays->currentMode(kHalvard)));
        storePrefs(kHalvardUUID, native);
        storePrefs(kCorvidUUID, DisplayPrefs(true, Rung{1280, 720}));
        recorder.panelDetails[kCorvid].hdr = true;
        launch();
        settle();
        for (int i = 0; i < 3; ++i)
            controller->reconcile();
        auto& c = *controller;
        ASSERT_TRUE(c.connectedModeDisplays().contains(kHalvard));
        ASSERT_TRUE(c.appliedNativeModes().contains(kHalvard));
        ASSERT_FALSE(c.enableRetries().allows(kCorvidUUID));
        ASSERT_TRUE(c.hardware().snapshot(kHalvardUUID) && c.hardware().snapshot(kCorvidUUID));
        ASSERT_FALSE(c.lastArrangedSet().empty());

        AppDelegate::reconfigured(controller, scheduler, kHalvard, k.flags);
        scheduler.runUntilIdle();
        EXPECT_EQ(c.connectedModeDisplays().contains(kHalvard), !k.resetsRestore);
        EXPECT_EQ(c.appliedNativeModes().contains(kHalvard), !k.resetsRestore);
        EXPECT_EQ(c.hardware().snapshot(kHalvardUUID) != nullptr, !k.dropsHardware);
        EXPECT_EQ(c.lastArrangedSet().empty(), k.dropsHardware);
        EXPECT_TRUE(c.hardware().snapshot(kCorvidUUID)); // another display's state stays
        EXPECT_TRUE(c.connectedModeDisplays().contains(kCorvid));
        EXPECT_FALSE(c.enableRetries().allows(kCorvidUUID));
        AppDelegate::reconfigured(controller, scheduler, kCorvid, k.flags);
        scheduler.runUntilIdle();
        EXPECT_EQ(c.enableRetries().allows(kCorvidUUID), k.resetsRestore);
        // One pass follows, half a second later: it sees the displays connected again.
        scheduler.advance(seconds(0.5));
        EXPECT_TRUE(c.connectedModeDisplays().contains(kHalvard));
    }
}

TEST_F(Controller, AQueuedJobOfAControllerThatIsGoneDoesNothing) {
    launch();
    std::weak_ptr<AppDelegate> weak = controller;
    AppDelegate::reconfigured(weak, scheduler, kCorvid, platform::kDisplayAddFlag);
    controller->displayDidWake();
    const int before = recorder.updates;
    controller.reset();
    EXPECT_TRUE(weak.expired());
    scheduler.runAll();
    EXPECT_EQ(recorder.updates, before);
}

TEST_F(Controller, WakeAndLanguageChanges) {
    launch();
    settle();
    ASSERT_TRUE(recorder.wake);
    recorder.wake(); // as the workspace does, from its own thread
    scheduler.runUntilIdle();
    EXPECT_TRUE(controller->needsWakeColorRestore());
    scheduler.advance(seconds(0.5));
    EXPECT_FALSE(controller->needsWakeColorRestore()); // the settled pass checked the formats again

    recorder.log.clear();
    language.select("de");
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"installMainMenu", "preview.retitle", "updateControls",
                                                      "updateStatusItem 3"}));
}

TEST_F(Controller, PhysicalDesktopsNameTheDesktopEachPhysicalDisplayShows) {
    make();
    // Halvard mirrors the built-in panel; Corvid shows its own desktop, which is not visible.
    auto config = system.displays->beginConfiguration().value();
    ASSERT_EQ(system.displays->configureDisplayMirrorOfDisplay(config, kHalvard, kBuiltin), 0);
    ASSERT_EQ(system.displays->completeConfiguration(config, platform::ConfigureOption::forSession), 0);
    auto desktops = AppDelegate::physicalDesktops({kBuiltin, kCorvid, kHalvard}, {kBuiltin}, system);
    EXPECT_EQ(desktops,
              (std::map<std::string, DisplayID>{{kBuiltinUUID, kBuiltin}, {kHalvardUUID, kBuiltin}}));
    EXPECT_EQ(controller->physicalExternals().size(), 2u);
}

} // namespace
