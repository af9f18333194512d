/*
 * Sends display and workspace actions to the controller and checks what comes of them: dropped
 * without a trace, refused with a message or notice, or carried out on the simulated system. Each
 * fixture test starts from a launched, settled app with an empty recorder log. Actions enter
 * through perform() or the console's outlets. Results are read from the system, the stored
 * preferences, the recorder and the messages. Failures are staged beforehand, by the world's
 * failNext and refusal switches or by the recorder's accept flags. Several steps build on the
 * state left by the step before, so their order matters.
 */
#include "controller/ControllerFixture.h"

#include <fstream>

#include "engine/virtual/DisplayColorProfile.h"
#include "engine/virtual/ICC.h"
#include "sim/IccProfile.h"
#include "sim/Workspace.h"

using namespace veluna;
using namespace veluna::test;

namespace {

// Takes any of the action alternatives by value and wraps it, so the tests can write the bare
// alternative.
DisplayAction act(auto value) {
    return DisplayAction{std::move(value)};
}

class Dispatch : public ControllerFixture {
public:
    // Launching writes to the recorder too; the log is cleared after settling so that a test sees
    // its own entries.
    void SetUp() override {
        launch();
        settle();
        recorder.log.clear();
    }
    // The stream is a temporary that is closed at the end of the statement, so the bytes are on
    // disk before the path is returned.
    std::filesystem::path file(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        auto path = folder.path() / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // Compares whole lines, so a longer line that merely contains the text does not count.
    bool logged(const std::string& line) const { return std::ranges::count(recorder.log, line) > 0; }
};

TEST_F(Dispatch, GuardsDropActionsWithoutATrace) {
    auto halvard = physical(kHalvard);
    auto corvid = physical(kCorvid);
    // Halvard's ID with Corvid's UUID: both exist, but not as a pair, so checking either one alone
    // would let the action through.
    auto renumbered = halvard;
    renumbered.uuid = kCorvidUUID;
    auto unplugged = halvard;
    // No display has ID 77, while the UUID still names a connected monitor.
    unplugged.id = 77;
    const auto revert = [&] { controller->perform(WorkspaceAction{WorkspaceAction::ConfirmMode{false}}); };
    struct Case {
        const char* name;
        std::function<void()> start, finish; // what is in flight when the action comes, and its end
        PhysicalDisplay display;
        bool runs;
    };
    const Case cases[] = {
        {"unplugged", [] {}, [] {}, unplugged, false},
        {"renumbered", [] {}, [] {}, renumbered, false},
        {"mode preview",
         [&] { controller->perform(act(DisplayAction::Mode{modeWithID(kCorvid, 14)}), corvid); }, revert,
         halvard, false},
        {"power change", [&] { controller->perform(act(DisplayAction::Power{false}), corvid); },
         [&] {
             // The power-off has to finish before Corvid can be switched on again, and the second
             // settle ends that change too, so the next case finds both monitors present and
             // nothing in flight.
             settle();
             controller->perform(act(DisplayAction::Power{true}), corvid);
             settle();
         },
         halvard, false},
        // A native mode under virtual Veluna: the session ends first, and the mode follows later.
        {"refresh change",
         [&] {
             // The session has to be running before the native mode is asked for; only then is
             // there one to end first, which leaves a wait during which the controller is busy.
             controller->perform(act(DisplayAction::ToggleVeluna{}), corvid);
             settle();
             controller->perform(act(DisplayAction::Mode{modeWithID(kCorvid, 14)}), corvid);
         },
         [&] {
             // Half a second later the native mode goes on trial. Reverting it brings the virtual
             // session back, so the toggle after settling is needed to leave Corvid without one
             // for the next case.
             scheduler.advance(seconds(0.5));
             revert();
             settle();
             controller->perform(act(DisplayAction::ToggleVeluna{}), corvid);
             settle();
         },
         halvard, false},
        {"idle", [] {}, [] {}, halvard, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // An earlier failure leaves a message that only an action that runs clears.
        world->failNext(sim::World::Step::complete, platform::kErrorIllegalArgument);
        // The staged failure is used up by this call. It leaves Halvard's message, which the
        // second Main action below clears if it runs and leaves alone if it is dropped.
        controller->perform(act(DisplayAction::Main{}), halvard);
        ASSERT_TRUE(message(kHalvardUUID));
        k.start();
        // Busy is expected just for the cases with something in flight. The unplugged and
        // renumbered displays are turned away with the controller idle: for ID 77 the right side
        // is false, and so is isBusy().
        ASSERT_EQ(controller->isBusy(),
                  k.display.id == kHalvard && k.display.uuid == kHalvardUUID && !k.runs);
        // A dropped action must not even refresh the controls, so the count stays the same; one
        // that runs adds exactly one update.
        const int updates = recorder.updates;
        controller->perform(act(DisplayAction::Main{}), k.display);
        EXPECT_EQ(message(kHalvardUUID).has_value(), !k.runs);
        EXPECT_EQ(recorder.updates, updates + (k.runs ? 1 : 0));
        // A favourite is kept whatever is in flight, for a display that is still there.
        const bool there = k.display.id == kHalvard && k.display.uuid == kHalvardUUID;
        const auto favorite = FavoriteMode::virtualSize({1280, 720});
        controller->perform(act(DisplayAction::Favorite{favorite}), k.display);
        // Looked up under the UUID the action carried. For the renumbered display that is
        // Corvid's, so a favourite stored for the wrong monitor would show here.
        EXPECT_EQ(Store(defaults).favoriteModes(k.display.uuid).contains(favorite), there);
        // The remaining cases use the same monitor and the same favourite, so it is taken out
        // again before they run.
        if (there) Store(defaults).toggleFavoriteMode(favorite, k.display.uuid, false);
        k.finish();
        // Finishing must leave the controller idle, or the next case would be dropped for the
        // wrong reason.
        EXPECT_FALSE(controller->isBusy());
    }

    // Power waits for no enable, but not for a mode preview either way.
    ASSERT_TRUE(controller->previewNativeMode(modeWithID(kCorvid, 14), corvid, std::nullopt));
    controller->perform(act(DisplayAction::Power{false}), halvard);
    EXPECT_FALSE(controller->powerChange());
    revert();
    controller->perform(act(DisplayAction::Power{false}), halvard);
    EXPECT_EQ(controller->powerChange(), kHalvardUUID);
}

TEST_F(Dispatch, Mirroring) {
    auto halvard = physical(kHalvard);
    // Asks for Halvard to mirror the given display and returns what the system then reports as its
    // source, so a refused request yields the null display or the source it already had.
    auto mirror = [&](platform::DisplayID master) {
        controller->perform(act(DisplayAction::Mirror{master}), halvard);
        return system.displays->mirrorsDisplay(kHalvard);
    };
    EXPECT_EQ(mirror(kHalvard), platform::kNullDisplay); // to itself
    EXPECT_EQ(mirror(42), platform::kNullDisplay);       // to a display that is not active
    EXPECT_FALSE(message(kHalvardUUID));

    world->failNext(sim::World::Step::complete, platform::kErrorIllegalArgument);
    EXPECT_EQ(mirror(kBuiltin), platform::kNullDisplay);
    EXPECT_EQ(message(kHalvardUUID), "macOS could not change mirroring.");

    // Virtual Veluna on during this run, its session ended by a reconnection and not restored (the
    // monitor now uses HDR): the display still wants it back.
    storePrefs(kHalvardUUID, DisplayPrefs(true, Rung{1280, 720}));
    // A real session is started first, because the set of displays that used virtual Veluna this
    // launch is part of what mirroring has to clear.
    controller->perform(act(DisplayAction::ToggleVeluna{}), halvard);
    settle();
    // Set before the monitor comes back, so that the attempt to restore the session is refused.
    recorder.panelDetails[kHalvard].hdr = true;
    ASSERT_TRUE(world->unplug(kHalvardUUID));
    settle();
    // The steps below go on using kHalvard and the record taken at the start, so the monitor has
    // to return under the same ID.
    ASSERT_TRUE(world->replug(kHalvardUUID, true));
    settle();
    // The two preconditions of the case: no session is running, yet the display still counts as
    // one that had virtual Veluna during this launch.
    ASSERT_FALSE(controller->hidpi().sessions().contains(kHalvard));
    ASSERT_TRUE(controller->virtualHiDPIDisplaysThisLaunch().contains(kHalvardUUID));
    EXPECT_EQ(mirror(kBuiltin), kBuiltin);
    EXPECT_FALSE(message(kHalvardUUID));
    // Both the stored wish and the entry for this launch have to go. If either stayed, the display
    // would still be marked as wanting a session while it is a mirror.
    EXPECT_FALSE(Store(defaults).prefs(kHalvardUUID)->enabled); // virtual Veluna no longer wanted
    EXPECT_FALSE(controller->virtualHiDPIDisplaysThisLaunch().contains(kHalvardUUID));
    // Zero is the null display, and asking to mirror it ends the mirroring. The next request
    // therefore starts from an unmirrored monitor.
    EXPECT_EQ(mirror(0), platform::kNullDisplay);

    // Onto a monitor's virtual display: refused with the reason.
    controller->toggleDisplay(physical(kCorvid));
    settle();
    // at() throws when there is no session, so a toggle that did not take effect ends the test
    // here.
    const auto virtualID = controller->hidpi().sessions().at(kCorvid).virtualID;
    EXPECT_EQ(mirror(virtualID), platform::kNullDisplay);
    EXPECT_EQ(message(kHalvardUUID), "Turn off virtual Veluna on the target display before mirroring.");
    // A monitor under virtual Veluna is a mirror already: nothing happens.
    controller->perform(act(DisplayAction::Mirror{kBuiltin}), physical(kCorvid));
    // The source is still the virtual display, not the built-in panel that was asked for.
    EXPECT_EQ(system.displays->mirrorsDisplay(kCorvid), virtualID);
}

TEST_F(Dispatch, ColourProfilesAreCheckedBeforeTheyAreRegistered) {
    const auto rgb = sim::makeDisplayProfile("Studio", {});
    auto grey = rgb;
    // Bytes 16 to 19 of an ICC header hold the colour space signature. Changing just these keeps
    // the file a well-formed profile that is not RGB.
    std::copy_n("GRAY", 4, grey.begin() + 16);
    // One byte over the limit, with a valid profile at the front, so the size is the only reason
    // to refuse it.
    std::vector<std::uint8_t> huge(ICC::maxProfileBytes + 1);
    std::copy(rgb.begin(), rgb.end(), huge.begin());
    struct Case {
        std::filesystem::path path;
        bool valid;
    };
    // The valid profile stands last: the refused files are tried while none of them can be
    // mistaken for an earlier success, and the steps after the loop reuse it as cases[4].
    const Case cases[] = {
        {file("notes.icc", {'h', 'e', 'l', 'l', 'o', '\n'}), false},
        {file("grey.icc", grey), false},
        {file("huge.icc", huge), false},
        {folder.path() / "missing.icc", false},
        {file("studio.icc", rgb), true},
    };
    auto halvard = physical(kHalvard);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.path.filename().string());
        controller->perform(act(DisplayAction::Profile{}), halvard);
        ASSERT_TRUE(logged("chooseFile Choose an ICC profile for Halvard FD24"));
        // Stands for the user confirming the file panel. The file is read and checked after this,
        // not when the action is sent.
        recorder.chosen(k.path);
        auto registered = DisplayColorProfile::registeredProfiles(system, kHalvard).value();
        // An equality of two conditions: a refused file must not be registered, just as the valid
        // one must be.
        EXPECT_EQ(registered.custom == k.path.string(), k.valid);
        EXPECT_EQ(message(kHalvardUUID),
                  k.valid ? std::nullopt : std::optional<std::string>("Choose a valid RGB ICC profile."));
    }
    controller->perform(act(DisplayAction::ResetProfile{}), halvard);
    EXPECT_FALSE(DisplayColorProfile::registeredProfiles(system, kHalvard)->custom);

    // The panel confirmed after the display became a mirror: nothing is applied.
    controller->perform(act(DisplayAction::Profile{}), halvard);
    // The change comes while the file panel is open, so a check made when the panel was opened
    // would not catch it.
    mirrorFromOutside(kHalvard, kBuiltin);
    recorder.chosen(cases[4].path);
    EXPECT_FALSE(DisplayColorProfile::registeredProfiles(system, kHalvard)->custom);

    // The registry refusing it.
    mirrorFromOutside(kHalvard, platform::kNullDisplay);
    world->refuseCustomProfiles(true);
    controller->perform(act(DisplayAction::Profile{}), halvard);
    recorder.chosen(cases[4].path);
    EXPECT_EQ(message(kHalvardUUID), "Could not apply the color profile. Try again in System Settings.");
}

TEST_F(Dispatch, DisplayPanelAndTestPatterns) {
    auto halvard = physical(kHalvard);
    recorder.panelDetails[kHalvard] = {std::nullopt, std::nullopt, 0};
    controller->perform(act(DisplayAction::Hdr{true}), halvard); // no HDR state known
    EXPECT_EQ(message(kHalvardUUID), "HDR unavailable. Check System Settings.");
    // Off but known is enough: the earlier refusal came from the missing state, not from the
    // value.
    recorder.panelDetails[kHalvard].hdr = false;
    controller->perform(act(DisplayAction::Hdr{true}), halvard);
    EXPECT_FALSE(message(kHalvardUUID));
    EXPECT_TRUE(logged("setHDR 3 on"));
    controller->nativePanelDetails(kHalvard);
    recorder.panelAccepts = false;
    controller->perform(act(DisplayAction::Rotation{90}), halvard);
    EXPECT_EQ(message(kHalvardUUID), "Rotation unavailable. Check System Settings.");

    // A test pattern for a monitor under virtual Veluna opens on its virtual display's screen.
    controller->toggleDisplay(physical(kCorvid));
    settle();
    const auto virtualID = controller->hidpi().sessions().at(kCorvid).virtualID;
    // The whole log is compared next, so the entries from starting the session have to go first.
    recorder.log.clear();
    controller->perform(act(DisplayAction::Check{CheckPattern::grid}), physical(kCorvid));
    // The expected position is the origin of the virtual display, not that of the monitor which
    // mirrors it.
    const auto b = system.displays->bounds(virtualID);
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"makeCheckWindow",
                                                      "check " + std::string(rawValue(CheckPattern::grid)) +
                                                          " on " + std::to_string(virtualID) + " at " +
                                                          std::to_string(b.x) + "," + std::to_string(b.y)}));
    mirrorFromOutside(kHalvard, kBuiltin);
    controller->perform(act(DisplayAction::Check{CheckPattern::red}), halvard);
    EXPECT_EQ(message(kHalvardUUID), "Displays changed. Refresh and try again.");

    // Restore at launch only means something with a session.
    controller->perform(act(DisplayAction::RestoreVirtualHiDPIOnLaunch{false}), physical(kBuiltin));
    // No preferences at all, not just an unset flag: the ignored action must not create a record
    // for the display.
    EXPECT_FALSE(Store(defaults).prefs(kBuiltinUUID));
    controller->perform(act(DisplayAction::RestoreVirtualHiDPIOnLaunch{false}), physical(kCorvid));
    EXPECT_EQ(Store(defaults).prefs(kCorvidUUID)->restoreVirtualHiDPIOnLaunch, false);
}

TEST_F(Dispatch, WorkspaceActionsAndTheirNotices) {
    recorder.controlsAccept = false;
    controller->perform(WorkspaceAction{WorkspaceAction::Volume{0.5}});
    EXPECT_EQ(recorder.state.notice, "The current audio output does not support system volume controls.");
    controller->perform(WorkspaceAction{WorkspaceAction::SetSystemColor{SystemColor::nightShift, true}});
    EXPECT_EQ(recorder.state.notice, "Could not change Night Shift. Check System Settings.");
    recorder.controlsAccept = true;
    controller->perform(WorkspaceAction{WorkspaceAction::SetSystemColor{SystemColor::trueTone, true}});
    // A request that succeeds takes away the notice of the one that failed before it.
    EXPECT_FALSE(recorder.state.notice);
    EXPECT_EQ(recorder.state.colors.at(SystemColor::trueTone), true);

    // Refresh: every monitor gets fresh restore attempts and a new output-format check. Here the
    // restores wanted at launch run out, each refused since the monitor uses HDR.
    storePrefs(kCorvidUUID, DisplayPrefs(true, Rung{1280, 720}));
    recorder.panelDetails[kCorvid].hdr = true;
    scheduler.advance(seconds(1)); // the display panel's last answer is a second old
    for (int i = 0; i < 3; ++i)
        controller->reconcile();
    // Three passes use up the attempts. Without this check the one after Refresh could pass
    // although Refresh did nothing.
    ASSERT_FALSE(controller->enableRetries().allows(kCorvidUUID));
    controller->perform(WorkspaceAction{WorkspaceAction::Refresh{}});
    EXPECT_TRUE(controller->enableRetries().allows(kCorvidUUID));

    // Through the console's outlets, as every view sends them.
    recorder.log.clear();
    // The recording console was handed these outlets when the controller was made, so this also
    // covers their wiring to the controller.
    recorder.outlets.workspace(WorkspaceAction{WorkspaceAction::SoundSettings{}});
    recorder.outlets.action(physical(kHalvard), act(DisplayAction::DisplaySettings{}));
    EXPECT_TRUE(logged("open x-apple.systempreferences:com.apple.Sound-Settings.extension"));
    EXPECT_TRUE(logged("open x-apple.systempreferences:com.apple.Displays-Settings.extension"));
}

TEST_F(Dispatch, TheLoginItemIsADesktopEntryInTheAutostartFolder) {
    const auto entry = loginItem.path();
    controller->perform(WorkspaceAction{WorkspaceAction::Login{}});
    ASSERT_TRUE(std::filesystem::exists(entry));
    EXPECT_TRUE(recorder.state.login);
    std::ifstream in(entry);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // Searched as one block, so the order of the keys counts as well. The quotes around the
    // program path are part of the expected text.
    EXPECT_NE(text.find("[Desktop Entry]\nType=Application\nName=Veluna\nExec=\"/opt/Veluna/veluna\"\n"),
              std::string::npos);
    controller->perform(WorkspaceAction{WorkspaceAction::Login{}});
    EXPECT_FALSE(std::filesystem::exists(entry));
    EXPECT_FALSE(recorder.state.login);
    EXPECT_FALSE(recorder.state.notice);

    // The folder cannot be made: the system's own words in the notice.
    std::filesystem::remove(entry.parent_path());
    // A plain file now has the folder's name, so creating the folder fails.
    std::ofstream(entry.parent_path()) << "not a folder";
    controller->perform(WorkspaceAction{WorkspaceAction::Login{}});
    ASSERT_TRUE(recorder.state.notice);
    // rfind with position 0 is a test for a prefix. The rest is the system's text and may differ,
    // so the next check asks only that there is some.
    EXPECT_EQ(recorder.state.notice->rfind("Could not change the login setting. ", 0), 0u);
    EXPECT_GT(recorder.state.notice->size(), std::string("Could not change the login setting. ").size());

    const auto saved = qgetenv("XDG_CONFIG_HOME");
    // The environment belongs to the whole process, so the override is in place just for the one
    // check. The folder is the variable's value with "autostart" added.
    qputenv("XDG_CONFIG_HOME", "/tmp/veluna-config");
    EXPECT_EQ(LoginItem::defaultFolder(), std::filesystem::path("/tmp/veluna-config/autostart"));
    qputenv("XDG_CONFIG_HOME", saved);
}

TEST(SimulatedWorkspace, RecordsTheSettingsPanesAskedFor) {
    sim::Workspace workspace;
    workspace.open("https://example.org/en-US/");
    workspace.open("x-apple.systempreferences:com.apple.Displays-Settings.extension");
    EXPECT_EQ(workspace.opened().size(), 2u);
    // The web page counts as opened but is no settings pane, and a pane is listed without its
    // scheme.
    EXPECT_EQ(workspace.settingsPanes(), std::vector<std::string>{"com.apple.Displays-Settings.extension"});
}

} // namespace
