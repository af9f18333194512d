// The whole application on a simulated Mac: a brightness slider of the console reaches the
// monitor's VCP table over DDC/CI, and the level indicator on the desk follows it.
#include <QSlider>

#include <gtest/gtest.h>

#include "app/ui/levels/DisplayControls.h"
#include "app/ui/levels/ValueSlider.h"
#include "support/ApplicationRig.h"

namespace veluna::test {
namespace {

const std::string kCorvidUUID = "8F2D4C61-0A9B-4E37-B5C8-2D7E1F3A9B02";
constexpr std::uint8_t kBrightnessCode = 0x10;

struct BrightnessEndToEnd : ::testing::Test {
    ApplicationRig rig;
    BrightnessEndToEnd() { rig.world->setMonitorClock(&rig.scheduler); }
    ~BrightnessEndToEnd() override {
        rig.application.reset();
        rig.world->setMonitorClock(nullptr);
    }
    DisplaySelection& model() { return rig.application->console().model(); }
    std::optional<DisplayWindow::Panel> corvid() {
        for (auto panel : model().panels())
            if (panel.display.uuid == kCorvidUUID) return panel;
        return std::nullopt;
    }
    // Lets the writes and read-backs run without moving time past the indicator's hide.
    void runWrites() {
        for (int i = 0; i < 5; ++i) {
            rig.world->flushEvents();
            rig.scheduler.runUntilIdle();
        }
    }
};

TEST_F(BrightnessEndToEnd, TheConsolesSliderReachesTheMonitorAndTheIndicatorFollows) {
    rig.launch();
    ASSERT_TRUE(corvid());
    ASSERT_TRUE(corvid()->brightness) << "probed at launch";
    DisplayControls controls(model(), *corvid(), false);
    auto* slider = controls.findChild<ValueSlider*>("brightness")->findChild<QSlider*>("slider");
    slider->setSliderDown(true);
    slider->setValue(700);
    slider->setValue(800);
    slider->setSliderDown(false);
    runWrites();
    EXPECT_EQ(rig.world->vcp(kCorvidUUID, kBrightnessCode)->current, 80);
    EXPECT_EQ(corvid()->brightness, 0.8);

    auto& hud = rig.application->levelHUD();
    ASSERT_TRUE(hud.content());
    EXPECT_EQ(hud.content()->value, 0.8);
    EXPECT_EQ(hud.key(), kCorvidUUID);
    EXPECT_EQ(hud.window()->parentWidget(), &rig.application->desk());
    EXPECT_TRUE(hud.window()->isVisibleTo(&rig.application->desk()));
    rig.scheduler.advance(ExternalLevelHUD::kHideDelay);
    EXPECT_FALSE(hud.content());
    EXPECT_FALSE(hud.window()->isVisibleTo(&rig.application->desk()));
}

TEST_F(BrightnessEndToEnd, AWriteThatCannotBeConfirmedShowsTheLastConfirmedLevelWithTheError) {
    rig.launch();
    ASSERT_TRUE(corvid() && corvid()->brightness);
    const double confirmed = *corvid()->brightness;
    DisplayControls controls(model(), *corvid(), false);
    auto* slider = controls.findChild<ValueSlider*>("brightness")->findChild<QSlider*>("slider");
    rig.world->ddcFault(kCorvidUUID, sim::world::DDCFault::readStatus, 2);
    // One final level, as a key press sends it, near enough to be written in one step.
    slider->setValue(int(confirmed * 1000) + 20);
    runWrites();
    EXPECT_EQ(rig.world->vcp(kCorvidUUID, kBrightnessCode)->current, int(confirmed * 100) + 2);
    auto& hud = rig.application->levelHUD();
    ASSERT_TRUE(hud.content());
    EXPECT_EQ(hud.content()->value, confirmed);
    EXPECT_EQ(corvid()->brightness, confirmed);
    EXPECT_EQ(corvid()->message, "Could not confirm the display setting for Brightness.");
}

} // namespace
} // namespace veluna::test
