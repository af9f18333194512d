/*
 * Puts a forwarding layer between the controller and the fixture's display services, so that a
 * change of size in a running virtual session can be made to fail when it is committed. The
 * fixture stores a preference, launches and settles before each test body, which therefore starts
 * with a live session at 1920 by 1080. The tests ask for 2048 by 1152, whose refresh rate does not
 * match, and compare three records afterwards: the session's own, the mode the services report
 * and, in the first test, the stored preference.
 */
#include "controller/ControllerFixture.h"

using namespace veluna;
using namespace veluna::test;

namespace {

// The display services, forwarded, refusing to complete a configuration that sets a mode of
// `refusedWidth` points.
class RefusingDisplays final : public platform::DisplayServices {
public:
    // The real services are held by reference and have to outlive this object.
    explicit RefusingDisplays(platform::DisplayServices& real) : real_(real) {}
    // Zero equals no real mode's width, so everything is forwarded until a test sets a value.
    std::int64_t refusedWidth = 0;

    std::expected<std::vector<DisplayID>, platform::ErrorCode> onlineDisplayList() const override {
        return real_.onlineDisplayList();
    }
    bool isOnline(DisplayID d) const override { return real_.isOnline(d); }
    bool isActive(DisplayID d) const override { return real_.isActive(d); }
    bool isBuiltin(DisplayID d) const override { return real_.isBuiltin(d); }
    bool isMain(DisplayID d) const override { return real_.isMain(d); }
    DisplayID mirrorsDisplay(DisplayID d) const override { return real_.mirrorsDisplay(d); }
    bool isInMirrorSet(DisplayID d) const override { return real_.isInMirrorSet(d); }
    platform::Rect bounds(DisplayID d) const override { return real_.bounds(d); }
    std::int64_t pixelsWide(DisplayID d) const override { return real_.pixelsWide(d); }
    std::int64_t pixelsHigh(DisplayID d) const override { return real_.pixelsHigh(d); }
    std::optional<platform::DisplayMode> currentMode(DisplayID d) const override {
        return real_.currentMode(d);
    }
    std::optional<std::vector<platform::DisplayMode>> allModes(DisplayID d) const override {
        return real_.allModes(d);
    }
    std::uint32_t vendorNumber(DisplayID d) const override { return real_.vendorNumber(d); }
    std::uint32_t modelNumber(DisplayID d) const override { return real_.modelNumber(d); }
    std::uint32_t serialNumber(DisplayID d) const override { return real_.serialNumber(d); }
    platform::SizeMM screenSize(DisplayID d) const override { return real_.screenSize(d); }
    double rotation(DisplayID d) const override { return real_.rotation(d); }
    std::optional<std::string> uuid(DisplayID d) const override { return real_.uuid(d); }
    std::optional<Bytes> colorSpaceICCData(DisplayID d) const override { return real_.colorSpaceICCData(d); }
    std::expected<platform::ConfigRef, platform::ErrorCode> beginConfiguration() override {
        return real_.beginConfiguration();
    }
    platform::ErrorCode configureDisplayWithDisplayMode(platform::ConfigRef c, DisplayID d,
                                                        const platform::DisplayMode& m) override {
        // The configuration is only marked here and the real result is returned, so the caller
        // meets the refusal at completion and not at this step. Only the width counts: with 1920
        // set, a 1920 mode of whatever height marks the configuration.
        if (m.width == refusedWidth) refused_.insert(c.token);
        return real_.configureDisplayWithDisplayMode(c, d, m);
    }
    platform::ErrorCode configureDisplayOrigin(platform::ConfigRef c, DisplayID d, std::int32_t x,
                                               std::int32_t y) override {
        return real_.configureDisplayOrigin(c, d, x, y);
    }
    platform::ErrorCode configureDisplayMirrorOfDisplay(platform::ConfigRef c, DisplayID d,
                                                        DisplayID m) override {
        return real_.configureDisplayMirrorOfDisplay(c, d, m);
    }
    platform::ErrorCode completeConfiguration(platform::ConfigRef c, platform::ConfigureOption o) override {
        // The erase returns 1 for a marked token and removes it in the same step, so one refusal
        // is given for each marked configuration.
        if (refused_.erase(c.token)) {
            // The real configuration is still open at this point. Without the cancel it would stay
            // open, because the caller has already made its completing call.
            real_.cancelConfiguration(c);
            return platform::kErrorCannotComplete;
        }
        return real_.completeConfiguration(c, o);
    }
    platform::ErrorCode cancelConfiguration(platform::ConfigRef c) override {
        return real_.cancelConfiguration(c);
    }
    platform::CallbackToken registerReconfigurationCallback(platform::ReconfigurationCallback cb) override {
        return real_.registerReconfigurationCallback(std::move(cb));
    }
    void removeReconfigurationCallback(platform::CallbackToken t) override {
        real_.removeReconfigurationCallback(t);
    }

private:
    platform::DisplayServices& real_;
    // Tokens of the configurations that set the refused width and have not been completed yet.
    std::set<std::uint64_t> refused_;
};

class RungSwitch : public ControllerFixture {
public:
    RungSwitch() {
        // This has to come before launch(), or the controller would start on the services without
        // the refusal. The altered rate and the stored preference are also in place by then, since
        // the session is started by the launch itself.
        system.displays = &displays;
        // The virtual display runs its 2048-point size at 59.94 Hz while the monitor runs 60 Hz.
        launcher.alterSettings = [](platform::VirtualDisplaySettings& s) {
            for (auto& m : s.modes)
                if (m.width == 2048) m.refreshRate = 59.94;
        };
        storePrefs(kCorvidUUID, DisplayPrefs(true, Rung{1920, 1080}));
        launch();
        settle();
    }
    // The controller uses the forwarding services until it ends.
    ~RungSwitch() override { controller.reset(); }
    // Needs a live session for the monitor, because at() has nothing to return otherwise.
    const VirtualHiDPI::Session& session() const { return controller->hidpi().sessions().at(kCorvid); }
    // Asks the display services and not the session, so that a test can tell what is shown from
    // what the session believes.
    Rung onScreen() const {
        auto mode = system.displays->currentMode(session().virtualID).value();
        return {mode.width, mode.height};
    }
    // As a member of the derived class this is destroyed before the members of ControllerFixture,
    // the controller among them. That is why the destructor above resets the controller first.
    RefusingDisplays displays{*app};
};

TEST_F(RungSwitch, ASizeThatEndsAtAnotherRateIsUndoneAndNamed) {
    ASSERT_EQ(session().currentRung, (Rung{1920, 1080}));
    // No rate is given, so only the size is asked for. The 2048-point mode runs at 59.94 Hz
    // against the monitor's 60, and the switch is taken back.
    controller->selectRung(Rung{2048, 1152}, physical(kCorvid), std::nullopt);
    EXPECT_EQ(session().currentRung, (Rung{1920, 1080}));
    EXPECT_EQ(onScreen(), (Rung{1920, 1080}));
    EXPECT_EQ(controller->message(kCorvidUUID),
              "Could not switch to 2048 \u00D7 1152. An attempt was made to restore the previous mode.");
    // The failed attempt must not reach the stored preference, or the next launch would ask for
    // the size that was just undone.
    EXPECT_EQ(Store(defaults).prefs(kCorvidUUID)->rung, (Rung{1920, 1080}));

    // A size at the session's rate switches in place and is remembered.
    controller->selectRung(Rung{1600, 900}, physical(kCorvid), 60.02);
    // The request named 60.02 Hz and still succeeds, so the rate asked for need not equal the
    // monitor's 60 exactly.
    EXPECT_EQ(session().currentRung, (Rung{1600, 900}));
    // The success also clears the message left by the failed attempt above.
    EXPECT_FALSE(message(kCorvidUUID));
    EXPECT_EQ(Store(defaults).prefs(kCorvidUUID)->rung, (Rung{1600, 900}));
}

TEST_F(RungSwitch, WhenTheOldSizeCannotComeBackTheSessionSaysWhatIsOnScreen) {
    // Set only now, after the constructor has brought the session up at 1920. The switch to 2048
    // can therefore complete, and it is the way back to 1920 that is refused.
    displays.refusedWidth = 1920;
    controller->selectRung(Rung{2048, 1152}, physical(kCorvid), std::nullopt);
    // The size is checked against fixed numbers first. The comparison below alone would also pass
    // if both sides still said 1920 by 1080.
    EXPECT_EQ(onScreen(), (Rung{2048, 1152}));
    EXPECT_EQ(session().currentRung, onScreen());
}

} // namespace
