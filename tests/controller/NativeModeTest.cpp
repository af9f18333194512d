/*
 * Follows a native display mode from trial to outcome. A trial switches the monitor at once and
 * starts a fifteen-second countdown. It ends by keeping, reverting, running out of time, or the
 * display becoming a mirror. The tests drive the countdown in virtual time, make changes from a
 * second process, and compare the system's current mode with the stored preferences. The later
 * ones cover native modes chosen under virtual Veluna, the retries of a remembered mode, and the
 * mode lists, which need no controller.
 */
#include "controller/ControllerFixture.h"

#include "engine/model/DisplayPrefs.h"

using namespace veluna;
using namespace veluna::test;

namespace {

class NativeMode : public ControllerFixture {
public:
    // Halvard FD24: 1920 x 1080 at 60 Hz (mode 20), also at 50 Hz (21), 1680 x 1050 (22).
    void SetUp() override {
        launch();
        settle();
        recorder.log.clear();
    }
    // Reads the mode from the system and not from the controller. The display has to be present,
    // as the current mode is dereferenced unchecked.
    std::int32_t modeID(platform::DisplayID d) const {
        return system.displays->currentMode(d)->ioDisplayModeID;
    }
    // Returns whether the trial began; the mode is looked up fresh from its ID each time.
    bool trial(std::int32_t io) {
        return controller->previewNativeMode(modeWithID(kHalvard, io), physical(kHalvard), std::nullopt);
    }
    Store store() { return Store(defaults); }
    // The user's answer on the keep-or-revert bar.
    void confirm(bool keep) { controller->perform(WorkspaceAction{WorkspaceAction::ConfirmMode{keep}}); }
};

TEST_F(NativeMode, TheCountdownRunsFifteenSecondsThenRevertsModeAndOrigins) {
    // Taken before the switch, because a change of size can move the neighbouring display too;
    // both must be back in place after the revert.
    const auto origin = bounds(kHalvard);
    const auto corvidOrigin = bounds(kCorvid);
    ASSERT_TRUE(trial(22));
    EXPECT_EQ(modeID(kHalvard), 22);
    EXPECT_EQ(recorder.log, std::vector<std::string>{"revealModeConfirmation"});
    controller->updateModeConfirmation();
    EXPECT_EQ(recorder.confirmation, (DisplayWindow::ModeConfirmation{"Halvard FD24", 15}));
    scheduler.advance(seconds(14.0));
    EXPECT_EQ(recorder.confirmation, (DisplayWindow::ModeConfirmation{"Halvard FD24", 1}));
    EXPECT_TRUE(controller->modePreview());
    scheduler.advance(seconds(0.99));
    // At 14.99 seconds the remaining 0.01 is still shown as 1, so the seconds are rounded up.
    EXPECT_EQ(recorder.confirmation->seconds, 1); // never 0
    EXPECT_EQ(modeID(kHalvard), 22);
    // Brings the total to 15.25 seconds.
    scheduler.advance(seconds(0.26)); // the first tick after the deadline
    EXPECT_FALSE(controller->modePreview());
    EXPECT_FALSE(recorder.confirmation);
    EXPECT_EQ(modeID(kHalvard), 20);
    settle();
    EXPECT_EQ(bounds(kHalvard).x, origin.x);
    EXPECT_EQ(bounds(kHalvard).y, origin.y);
    EXPECT_EQ(bounds(kCorvid).x, corvidOrigin.x);
    // The monitor may have no stored record at all, hence the default in its place.
    EXPECT_FALSE(store().prefs(kHalvardUUID).value_or(DisplayPrefs()).nativeMode); // nothing remembered
    EXPECT_FALSE(message(kHalvardUUID));
}

TEST_F(NativeMode, KeepRemembersTheModeWhichComesBackAfterReconnection) {
    ASSERT_TRUE(trial(22));
    scheduler.advance(seconds(3));
    confirm(true);
    EXPECT_FALSE(controller->modePreview());
    EXPECT_EQ(modeID(kHalvard), 22);
    auto prefs = store().prefs(kHalvardUUID).value();
    // Keeping a native mode also records that virtual Veluna is not wanted.
    EXPECT_FALSE(prefs.enabled);
    EXPECT_EQ(prefs.nativeMode, ModeSignature::from(modeWithID(kHalvard, 22)));
    scheduler.advance(seconds(30)); // no revert comes late
    EXPECT_EQ(modeID(kHalvard), 22);

    // Unplugged and back, the system sets the monitor's own mode; the pass puts the kept one back.
    world->unplug(kHalvardUUID);
    settle();
    // The ID may be a new one; the kept mode has to be found by the monitor's UUID and the mode's
    // signature.
    auto id = world->replug(kHalvardUUID).value();
    changeFromOutside([&](auto& displays, auto config) {
        displays.configureDisplayWithDisplayMode(config, id, modeWithID(id, 20));
    });
    // Events were delivered but the controller's queued work has not run, so the system's own mode
    // is still in effect. This shows that the later 22 comes from the pass.
    EXPECT_EQ(modeID(id), 20);
    settle();
    EXPECT_EQ(modeID(id), 22);

    // The switch was for this process only: it ends with the process.
    controller.reset();
    app.reset();
    world->flushEvents();
    // Asked of the world directly, since the process whose view modeID() reads has ended.
    EXPECT_EQ(world->currentMode(id)->ioDisplayModeID, 20);
}

TEST_F(NativeMode, KeepOnlyHoldsTheRequestedModeInTime) {
    // Pressed in time while another mode came in from outside: revert, with the message.
    ASSERT_TRUE(trial(22));
    // Mode 23 is neither the one on trial nor the earlier one, so a result of 20 proves a revert
    // and not a leftover.
    changeFromOutside([&](auto& displays, auto config) {
        displays.configureDisplayWithDisplayMode(config, kHalvard, modeWithID(kHalvard, 23));
    });
    confirm(true);
    EXPECT_EQ(modeID(kHalvard), 20);
    EXPECT_EQ(message(kHalvardUUID),
              "The mode did not take effect. An attempt was made to restore the previous mode.");
    EXPECT_FALSE(store().prefs(kHalvardUUID).value_or(DisplayPrefs()).nativeMode);

    // Pressed after the deadline (before the tick saw it): revert without that message.
    // Chosen again on the panel: the old message goes with the new action.
    controller->perform(DisplayAction{DisplayAction::Mode{modeWithID(kHalvard, 22)}}, physical(kHalvard));
    ASSERT_TRUE(controller->modePreview());
    // Exactly fifteen seconds already count as too late, and the answer itself has to check the
    // deadline, because no tick has ended the trial.
    scheduler.sleepMachine(seconds(15)); // the Mac slept through the deadline: no tick saw it
    confirm(true);
    EXPECT_EQ(modeID(kHalvard), 20);
    EXPECT_FALSE(message(kHalvardUUID));
}

TEST_F(NativeMode, RefusalsAndFailures) {
    // The mode in effect, a second trial while one runs, a mode the display lost.
    EXPECT_FALSE(trial(20));
    EXPECT_FALSE(controller->modePreview());
    ASSERT_TRUE(trial(22));
    EXPECT_FALSE(trial(23));
    EXPECT_EQ(modeID(kHalvard), 22);
    confirm(false);
    EXPECT_EQ(modeID(kHalvard), 20);

    auto gone = modeWithID(kHalvard, 22);
    // The ID still exists, but the size no longer matches the monitor's mode. A check by ID alone
    // would switch to something the user did not choose.
    gone.width = 1000;
    EXPECT_FALSE(controller->previewNativeMode(gone, physical(kHalvard), std::nullopt));
    EXPECT_EQ(message(kHalvardUUID), "The selected display mode is no longer available.");

    world->failNext(sim::World::Step::configure, platform::kErrorIllegalArgument);
    EXPECT_FALSE(trial(22));
    EXPECT_EQ(message(kHalvardUUID), "macOS could not apply the selected display mode.");
    EXPECT_EQ(modeID(kHalvard), 20);

    // The revert itself fails: the message says where to look.
    ASSERT_TRUE(trial(22));
    // Two configuration steps are made to fail, where the refused trial above needed one, so the
    // whole revert fails and not just its first step.
    world->failNext(sim::World::Step::configure, platform::kErrorIllegalArgument, 2);
    confirm(false);
    EXPECT_EQ(message(kHalvardUUID),
              "Could not restore the display mode. Check Displays in System Settings.");
}

TEST_F(NativeMode, ARevertPutsOriginsBackOnlyWhileTheLayoutIsTheSame) {
    // The position before the trial, used at the end to show that it was not restored.
    const auto halvard = bounds(kHalvard);
    ASSERT_TRUE(trial(22));
    // Made main from outside meanwhile: only the mode goes back.
    changeFromOutside(
        [&](auto& displays, auto config) { displays.configureDisplayOrigin(config, kHalvard, 0, 0); });
    ASSERT_TRUE(system.displays->isMain(kHalvard));
    // Putting the old origins back here would take main away from Halvard again and undo a change
    // the user made elsewhere.
    controller->finishModePreview({.refreshControls = false});
    EXPECT_EQ(modeID(kHalvard), 20);
    EXPECT_TRUE(system.displays->isMain(kHalvard));
    EXPECT_NE(bounds(kHalvard).x, halvard.x);
}

TEST_F(NativeMode, TheDisplayLeavingOrMirroredEndsThePreviewUntouched) {
    ASSERT_TRUE(trial(22));
    changeFromOutside([&](auto& displays, auto config) {
        displays.configureDisplayMirrorOfDisplay(config, kHalvard, kCorvid);
    });
    settle();
    EXPECT_FALSE(controller->modePreview());
    // Neither the old mode nor the origins are restored, so the trial mode stays in effect.
    EXPECT_EQ(modeID(kHalvard), 22); // nothing was changed on a display in a mirror set
}

TEST_F(NativeMode, ANativeRateOfTheCurrentSizeGoesOnTrial) {
    // Mode 21 has the size of the current mode at 50 Hz, so the rate alone is enough to find it.
    controller->changeRefresh(50, physical(kHalvard), std::nullopt);
    ASSERT_TRUE(controller->modePreview());
    EXPECT_EQ(modeID(kHalvard), 21);
    confirm(false);
    // The revert just before matters: a running trial would refuse this request for another
    // reason.
    controller->changeRefresh(75, physical(kHalvard), std::nullopt);
    EXPECT_FALSE(controller->modePreview());
    EXPECT_EQ(message(kHalvardUUID), "The selected refresh rate is no longer available.");
}

TEST_F(NativeMode, ANativeModeUnderVirtualVelunaComesBackToItOnRevertAndIsStoredOnKeep) {
    controller->toggleDisplay(physical(kCorvid));
    settle();
    ASSERT_TRUE(controller->hidpi().sessions().contains(kCorvid));
    // Remembered so that the revert can be shown to restore the same size and not merely some
    // session.
    const auto rung = controller->hidpi().sessions().at(kCorvid).currentRung;

    // Reverting has to come first: it brings the session back, and the second round needs one to
    // end.
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        controller->selectNativeMode(modeWithID(kCorvid, 14), physical(kCorvid));
        EXPECT_TRUE(controller->changingRefresh());
        EXPECT_FALSE(controller->hidpi().sessions().contains(kCorvid));
        // The trial begins half a second after the session ends: nothing yet at 0.49, running at
        // 0.50. In between, changingRefresh() marks the wait.
        scheduler.advance(seconds(0.49));
        EXPECT_FALSE(controller->modePreview());
        scheduler.advance(seconds(0.01));
        ASSERT_TRUE(controller->modePreview());
        EXPECT_FALSE(controller->changingRefresh());
        EXPECT_EQ(modeID(kCorvid), 14);
        confirm(keep);
        settle();
        auto prefs = store().prefs(kCorvidUUID).value();
        if (!keep) {
            ASSERT_TRUE(controller->hidpi().sessions().contains(kCorvid));
            // The session is a new one but has to offer the rung that was in use before the trial.
            EXPECT_EQ(controller->hidpi().sessions().at(kCorvid).currentRung, rung);
            EXPECT_TRUE(prefs.enabled); // brought back without saving anything new
        } else {
            EXPECT_FALSE(controller->hidpi().sessions().contains(kCorvid));
            EXPECT_FALSE(prefs.enabled);
            EXPECT_EQ(prefs.nativeMode, ModeSignature::from(modeWithID(kCorvid, 14)));
        }
    }
}

TEST_F(NativeMode, ARememberedModeThatWillNotStickIsTriedOnThreePasses) {
    DisplayPrefs prefs(false);
    prefs.nativeMode = ModeSignature::from(modeWithID(kHalvard, 22));
    storePrefs(kHalvardUUID, prefs);
    // The system accepts the switch but does not keep it, so each pass has to notice that the mode
    // is not in effect.
    world->setNotSticking(kHalvardUUID, true);
    for (int pass = 1; pass <= 3; ++pass) {
        controller->reconcile();
        // The first two passes fail silently; the third uses up the attempts and tells the user.
        EXPECT_EQ(message(kHalvardUUID).has_value(), pass == 3) << pass;
    }
    EXPECT_EQ(message(kHalvardUUID),
              "The last display mode could not be restored. It will be retried on reconnection.");
    EXPECT_EQ(store().prefs(kHalvardUUID), prefs); // never changed here
    // The mode would hold now, which shows that settling starts no fourth attempt. Only the
    // reconnection below gives fresh ones.
    world->setNotSticking(kHalvardUUID, false);
    settle();
    EXPECT_EQ(modeID(kHalvard), 20); // the budget is spent for this connection
    world->unplug(kHalvardUUID);
    settle();
    world->replug(kHalvardUUID, true);
    settle();
    EXPECT_EQ(modeID(kHalvard), 22);
}

TEST(ModeLists, ResolutionsAndRatesOfTheCurrentSize) {
    // The height is half the width in points as in pixels, so two modes differ just by what is
    // passed in.
    auto mode = [](std::int32_t io, std::int64_t w, std::int64_t pw, double rate, bool usable = true) {
        return platform::DisplayMode{.displayID = 1,
                                     .ioDisplayModeID = io,
                                     .width = w,
                                     .height = w / 2,
                                     .pixelWidth = pw,
                                     .pixelHeight = pw / 2,
                                     .refreshRate = rate,
                                     .usableForDesktop = usable};
    };
    // Mode 6 repeats mode 2 in all but its ID, so one of them is dropped. Modes 1 and 3 differ by
    // rate alone and both stay. Mode 4 has their width with half the pixels and sorts after them.
    // Mode 5 is not usable for the desktop and appears only as the current mode.
    const std::vector<platform::DisplayMode> modes = {
        mode(1, 1280, 2560, 60), mode(2, 1920, 1920, 60),        mode(3, 1280, 2560, 120),
        mode(4, 1280, 1280, 60), mode(5, 2560, 2560, 60, false), mode(6, 1920, 1920, 60)};
    auto ids = [](const std::vector<platform::DisplayMode>& list) {
        std::vector<std::int32_t> out;
        for (const auto& m : list)
            out.push_back(m.ioDisplayModeID);
        return out;
    };
    // Largest first; the current mode stays although unusable, and wins over its twin.
    EXPECT_EQ(ids(AppDelegate::resolutionModes(modes, std::nullopt)),
              (std::vector<std::int32_t>{2, 3, 1, 4}));
    // Mode 7 is not in the list but matches modes 2 and 6, so it takes their single place.
    EXPECT_EQ(ids(AppDelegate::resolutionModes(modes, mode(7, 1920, 1920, 60))),
              (std::vector<std::int32_t>{7, 3, 1, 4}));
    EXPECT_EQ(ids(AppDelegate::resolutionModes(modes, modes[4])), (std::vector<std::int32_t>{5, 2, 3, 1, 4}));

    // The index of each entry is its position in the list of modes, which ties the two lists
    // together.
    std::vector<ModeInfo> infos;
    for (std::size_t i = 0; i < modes.size(); ++i)
        infos.push_back(Displays::modeInfo(modes[i], std::int64_t(i)));
    std::vector<std::int64_t> rates;
    for (const auto& m : AppDelegate::nativeRefreshModes(modes[0], infos, modes))
        rates.push_back(m.index);
    // Positions 0 and 2 are modes 1 and 3, at 60 and 120 Hz. Position 3 has the same width but
    // fewer pixels, so it is no rate of the current size.
    EXPECT_EQ(rates, (std::vector<std::int64_t>{0, 2}));
    // Without a current mode there is no size to match, so the list is empty.
    EXPECT_TRUE(AppDelegate::nativeRefreshModes(std::nullopt, infos, modes).empty());
}

} // namespace
