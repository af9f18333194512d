/*
 * Drives launches, unplugging, user toggles and quitting against a simulated display world, and
 * checks when a virtual session comes back and when it has to stay away. Most tests store a
 * preference, call launch() and then move the scheduler: half a second shows work in progress,
 * while settle() lets it finish. Outcomes are read from the controller's session records, from the
 * display services and from launcher.specs, whose size counts the virtual displays asked for. A
 * replugged monitor gets a new display ID, so sessions are looked up by ID but preferences by
 * UUID.
 */
#include "controller/ControllerFixture.h"
#include "engine/model/DisplaySide.h"

using namespace veluna;
using namespace veluna::test;

namespace {

class VirtualRestore : public ControllerFixture {
public:
    // Stores an enabled preference at 60 Hz. It is called before launch(), since these tests rely
    // on the restore that a launch starts. Passing std::nullopt stores no size and leaves that
    // choice to the controller.
    void wantVirtual(const std::string& uuid, std::optional<Rung> rung = Rung{1920, 1080}) {
        DisplayPrefs prefs(true, rung);
        prefs.refreshRate = 60;
        storePrefs(uuid, prefs);
    }
    bool hasSession(DisplayID id) const { return controller->hidpi().sessions().contains(id); }
};

TEST_F(VirtualRestore, StoredPreferencesBringVirtualVelunaBackAtLaunchAndAfterReplug) {
    wantVirtual(kCorvidUUID);
    launch();
    // Half a second is enough for the first pass to start the enable but not for the enable to
    // finish. A settle() here would run past the pending state.
    scheduler.advance(seconds(0.5));
    EXPECT_TRUE(controller->hidpi().pending().contains(kCorvid)); // the first pass started it
    settle();
    ASSERT_TRUE(hasSession(kCorvid));
    const auto& session = controller->hidpi().sessions().at(kCorvid);
    EXPECT_EQ(session.currentRung, (Rung{1920, 1080}));
    // The physical monitor mirrors the virtual display, not the other way round.
    EXPECT_EQ(system.displays->mirrorsDisplay(kCorvid), session.virtualID);
    EXPECT_TRUE(controller->virtualHiDPIDisplaysThisLaunch().contains(kCorvidUUID));

    ASSERT_TRUE(world->unplug(kCorvidUUID));
    settle();
    EXPECT_TRUE(controller->hidpi().sessions().empty());
    auto newID = world->replug(kCorvidUUID);
    ASSERT_TRUE(newID);
    // With a different ID, only the UUID links the returning monitor to its stored preference.
    ASSERT_NE(*newID, kCorvid);
    settle();
    ASSERT_TRUE(hasSession(*newID));
    EXPECT_EQ(system.displays->mirrorsDisplay(*newID), controller->hidpi().sessions().at(*newID).virtualID);
    // One virtual display for the launch and one for the replug. A third would mean that a pass
    // started a session twice.
    EXPECT_EQ(launcher.specs.size(), 2u);
}

TEST_F(VirtualRestore, AnAutomaticRestoreIsGivenUpAfterThreeFailuresUntilTheUserAsks) {
    wantVirtual(kCorvidUUID);
    world->refuseVirtualDisplayCreation(true);
    launch();
    settle();
    // Five further passes follow those of the launch, yet the count below stays at three, so it is
    // the budget of attempts that stops the restore and not a lack of passes.
    for (int i = 0; i < 5; ++i) {
        controller->scheduleReconcile();
        settle();
    }
    EXPECT_EQ(launcher.specs.size(), 3u);
    EXPECT_FALSE(controller->enableRetries().allows(kCorvidUUID));
    const auto text = message(kCorvidUUID).value_or("");
    // A search limited to position 0 matches only at the start, so this tests the prefix and
    // leaves the rest of the message open.
    EXPECT_EQ(text.rfind("Could not restore virtual Veluna. ", 0), 0u) << text;
    // The stored choice is kept for a later launch or reconnection.
    EXPECT_TRUE(Store(defaults).prefs(kCorvidUUID)->enabled);

    // A user's request gets a fresh budget and succeeds now.
    world->refuseVirtualDisplayCreation(false);
    // The stored preference already says enabled, but no session is running, so the toggle turns
    // virtual output on. It goes by what runs, not by what is stored.
    controller->toggleDisplay(physical(kCorvid));
    settle();
    EXPECT_TRUE(hasSession(kCorvid));
    // Three refused attempts and the one that the user asked for.
    EXPECT_EQ(launcher.specs.size(), 4u);
}

TEST_F(VirtualRestore, AMonitorThatVanishesDuringTheEnableIsTriedAgainWhenItComesBack) {
    wantVirtual(kCorvidUUID);
    launch();
    scheduler.advance(seconds(0.5));
    // The unplug has to land while the enable is under way. Without this check the test could pass
    // on an ordinary unplug of a finished session.
    ASSERT_TRUE(controller->hidpi().pending().contains(kCorvid));
    ASSERT_TRUE(world->unplug(kCorvidUUID));
    settle();
    EXPECT_TRUE(controller->hidpi().sessions().empty());
    EXPECT_TRUE(controller->hidpi().virtualIDs().empty()); // nothing of the attempt is left
    auto id = world->replug(kCorvidUUID).value();
    settle();
    EXPECT_TRUE(hasSession(id));
}

TEST_F(VirtualRestore, OneEnableAtATimeAndHdrIsRefused) {
    wantVirtual(kCorvidUUID);
    wantVirtual(kHalvardUUID, std::nullopt);
    launch();
    scheduler.advance(seconds(0.5));
    // Both monitors have an enabled preference, but only one enable may run, so the other waits
    // for a later pass.
    EXPECT_EQ(controller->hidpi().pending(), (std::set<DisplayID>{kCorvid}));
    // A second request while the first runs is dropped.
    bool answered = false, result = true;
    // The refusal arrives inside this call, before the scheduler moves. The result starts as true,
    // so a callback that never ran cannot be taken for a refusal.
    controller->enableDisplay(physical(kHalvard), {.saveChoice = true}, [&](bool ok) {
        answered = true;
        result = ok;
    });
    EXPECT_TRUE(answered);
    EXPECT_FALSE(result);
    settle();
    // The second monitor came in a later pass, after the first had finished.
    EXPECT_TRUE(hasSession(kCorvid));
    EXPECT_TRUE(hasSession(kHalvard));

    // Turning off needs no settle(): the session has ended and the choice is stored by the time
    // the call returns.
    controller->toggleDisplay(physical(kHalvard));
    EXPECT_FALSE(hasSession(kHalvard));
    EXPECT_FALSE(Store(defaults).prefs(kHalvardUUID)->enabled);
    // The panel details are replaced before the toggle because the refusal is decided within that
    // call, so nothing becomes pending.
    recorder.panelDetails[kHalvard] = NativePanelDetails{"Halvard", true, std::nullopt};
    controller->toggleDisplay(physical(kHalvard));
    EXPECT_FALSE(controller->hidpi().pending().contains(kHalvard));
    EXPECT_EQ(controller->message(kHalvardUUID), "HDR is active. Native macOS output is unchanged.");
}

TEST_F(VirtualRestore, ASessionWhoseMonitorStoppedMirroringEnds) {
    wantVirtual(kCorvidUUID);
    launch();
    settle();
    ASSERT_TRUE(hasSession(kCorvid));
    // The user ends the mirror in the system's settings (another process).
    auto user = world->connect();
    // The change is made through a connection of its own, so the controller can learn of it only
    // from the events that the world delivers.
    auto config = user->beginConfiguration().value();
    ASSERT_EQ(user->configureDisplayMirrorOfDisplay(config, kCorvid, platform::kNullDisplay), 0);
    ASSERT_EQ(user->completeConfiguration(config, platform::ConfigureOption::forSession), 0);
    // The events go out first, then the work they queued, then half a second for what was delayed.
    // Stopping here catches the moment between the end of the session and the later pass that
    // starts it again.
    world->flushEvents();
    scheduler.runUntilIdle();
    scheduler.advance(seconds(0.5));
    EXPECT_FALSE(hasSession(kCorvid));
    // Virtual Veluna was on in this run, so a later pass turns it on again.
    settle();
    EXPECT_TRUE(hasSession(kCorvid));
}

TEST_F(VirtualRestore, QuitRevertsThePreviewEndsSessionsAndPlacesMonitors) {
    DisplayPrefs prefs(true, Rung{1920, 1080});
    prefs.placement = DisplaySide::below;
    prefs.placementReference = kBuiltinUUID;
    storePrefs(kCorvidUUID, prefs);
    launch();
    settle();
    ASSERT_TRUE(hasSession(kCorvid));
    // Taken while the session runs. Quitting has to leave the monitor in this same mode.
    const auto original = system.displays->currentMode(kCorvid);

    // A mode preview on the built-in panel, pending.
    auto previous = system.displays->currentMode(kBuiltin).value();
    auto trial = modeWithID(kBuiltin, 4);
    ASSERT_TRUE(controller->previewNativeMode(trial, physical(kBuiltin), std::nullopt));

    // Start-up and the preview have written to the log too. Clearing it leaves only what quitting
    // does.
    recorder.log.clear();
    // Reads the raw values, with an absent key as an empty optional, so the comparison notices a
    // key that was added or removed as well as one that changed.
    auto stored = [this] {
        std::vector<std::optional<Defaults::Value>> values;
        for (const char* key : {Store::displaysKey, Store::arrangementsKey, Store::rememberedArrangementsKey,
                                Store::builtinLooksLikeKey})
            values.push_back(defaults.value(key));
        return values;
    };
    const auto before = stored();
    controller->applicationWillTerminate();
    EXPECT_EQ(system.displays->currentMode(kBuiltin)->ioDisplayModeID, previous.ioDisplayModeID);
    EXPECT_FALSE(controller->modePreview());
    EXPECT_TRUE(controller->hidpi().sessions().empty());
    EXPECT_EQ(system.displays->mirrorsDisplay(kCorvid), platform::kNullDisplay);
    EXPECT_EQ(system.displays->currentMode(kCorvid), original);
    // The side is worked out from the actual frames, so this checks that the monitor was moved and
    // not merely that the preference exists.
    EXPECT_EQ(DisplaySide(frame(kCorvid), frame(kBuiltin)), DisplaySide::below);
    controller->updateControls(); // what a late stop handler of the preview would call
    // The preview finishes once. The late updateControls() call above must not add a second entry.
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"removeWakeObserver", "preview.finish"}));
    // Nothing brings virtual Veluna back after the revert, and what the user chose stays stored
    // as it was, whatever still runs late.
    settle();
    EXPECT_TRUE(controller->hidpi().pending().empty());
    EXPECT_EQ(stored(), before);
}

TEST_F(VirtualRestore, TheArrangementKeyOfACarrierSurvivesAnotherSession) {
    launch();
    settle();
    controller->toggleDisplay(physical(kCorvid));
    settle();
    // The key is the UUID of the virtual display, not that of the monitor behind it.
    auto first = system.displays->uuid(controller->hidpi().sessions().at(kCorvid).virtualID).value();
    EXPECT_TRUE(controller->arrangedOrigins().origins.contains(first));
    controller->toggleDisplay(physical(kCorvid));
    settle();
    controller->toggleDisplay(physical(kCorvid));
    settle();
    auto second = system.displays->uuid(controller->hidpi().sessions().at(kCorvid).virtualID).value();
    // Arranged origins are kept under this UUID. If each session had a new one, the position saved
    // in the first session would not be found in the second.
    EXPECT_EQ(first, second);
}

} // namespace

// What a cycle of turning virtual Veluna on and off keeps: nothing that a second cycle adds to, in
// the engine, the controller, the world or the folder of mirror profiles.
TEST_F(VirtualRestore, CyclesOnAndOffLeaveEveryRecordAtItsSize) {
    launch();
    settle();
    auto sizes = [&] {
        std::size_t files = 0;
        // The folder may not exist yet, and a directory_iterator throws on a missing path.
        if (std::filesystem::exists(profiles()))
            for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(profiles()))
                ++files;
        // Counts are compared by position, so a failure shows an index into this list and not a
        // name.
        return std::vector<std::size_t>{
            controller->hidpi().sessions().size(),
            controller->hidpi().pending().size(),
            controller->hidpi().virtualIDs().size(),
            messageCount(),
            controller->needsOutputColorCheck().size(),
            controller->connectedModeDisplays().size(),
            controller->appliedNativeModes().size(),
            controller->disconnected().size(),
            controller->lastArrangedSet().size(),
            system.displays->onlineDisplayList().value().size(),
            files,
        };
    };
    // An ASSERT inside a lambda returns from the lambda only. The test goes on after it, and the
    // comparisons at the end still run.
    auto cycle = [&] {
        controller->toggleDisplay(physical(kCorvid));
        settle();
        ASSERT_TRUE(hasSession(kCorvid));
        controller->toggleDisplay(physical(kCorvid));
        settle();
        ASSERT_FALSE(hasSession(kCorvid));
    };
    // The first cycle may create records that are then kept for good. The baseline is taken after
    // it, so only growth in the three later cycles counts.
    cycle();
    const auto once = sizes();
    for (int i = 0; i < 3; ++i)
        cycle();
    EXPECT_EQ(sizes(), once);
    // One launch for each cycle: the first and the three repeats.
    EXPECT_EQ(launcher.specs.size(), 4u);
    // Checked against zero as well, because the comparison with the baseline would accept a
    // leftover that was already there after the first cycle.
    EXPECT_EQ(controller->hidpi().virtualIDs().size(), 0u);
}
