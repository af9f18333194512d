/*
 * Puts the power switch and the level sliders on a DisplaySelection whose two outlets only append
 * to vectors. A click or a drag runs from the widget through the model and comes out as a
 * DisplayAction or a WorkspaceAction, which the tests read back from those vectors. Nothing turns
 * a sent action into a new panel, so the switch keeps its shown state until a test hands it
 * another one.
 */
#include <QLabel>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include "app/Panels.h"
#include "app/ui/levels/DisplayControls.h"
#include "app/ui/levels/ValueSlider.h"
#include "core/MemoryDefaults.h"

namespace veluna::test {
namespace {

struct DisplayControlsTest : ::testing::Test {
    MemoryDefaults defaults;
    std::vector<DisplayAction> actions;
    std::vector<WorkspaceAction> workspace;
    // Declared after the vectors its outlets write to, so they are built before it and destroyed
    // after it.
    DisplaySelection model{defaults,
                           [this](const PhysicalDisplay&, const DisplayAction& a) { actions.push_back(a); },
                           [this](const WorkspaceAction& a) { workspace.push_back(a); }};
};

TEST_F(DisplayControlsTest, PowerSwitchStatesAndHelp) {
    auto off = panel("A", "Corvid");
    off.connected = false;
    off.canTogglePower = true;
    DisplayPowerToggle toggle(model, off);
    EXPECT_FALSE(toggle.isChecked());
    EXPECT_TRUE(toggle.isEnabled());
    EXPECT_EQ(toggle.toolTip(), "Reconnect Display");
    EXPECT_EQ(toggle.accessibleName(), "Turn on Corvid");
    toggle.show();
    QTest::mouseClick(&toggle, Qt::LeftButton);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_TRUE(std::get<DisplayAction::Power>(actions[0].value).on);
    EXPECT_FALSE(toggle.isChecked()) << "the switch waits for the next snapshot";

    // This panel is connected but has no canTogglePower, so the switch is on yet disabled, and the
    // tooltip gives the reason instead of the action. The built-in flag also replaces the name
    // "Laptop" in the accessible name.
    auto last = panel("B", "Laptop");
    last.builtIn = true;
    toggle.setPanel(last);
    EXPECT_TRUE(toggle.isChecked());
    EXPECT_FALSE(toggle.isEnabled());
    EXPECT_EQ(toggle.toolTip(), "Another active physical display is required");
    EXPECT_EQ(toggle.accessibleName(), "Turn on Built-in Display");
    auto virt = panel("V", "Virtual");
    virt.isVirtual = true;
    toggle.setPanel(virt);
    EXPECT_TRUE(toggle.isHidden());
}

TEST_F(DisplayControlsTest, MonitorVolumeIsCappedAndTheSystemVolumeSendsOnlyFinalLevels) {
    auto monitor = panel("A", "Corvid");
    monitor.brightness = 0.5;
    // 120 against a maximum of 100 would be 1.2; the slider has to stop at 1.0.
    monitor.hardware[MonitorControl::volume] = {120, 100};
    DisplayControls controls(model, monitor, false);
    EXPECT_EQ(controls.findChild<ValueSlider*>("volume")->value(), 1.0);
    EXPECT_TRUE(controls.findChild<QFrame*>()); // brightness, divider and volume in one row

    auto laptop = panel("L", "Laptop");
    laptop.builtIn = true;
    model.setVolume(0.3);
    DisplayControls system(model, laptop, true);
    EXPECT_FALSE(system.findChild<ValueSlider*>("brightness"));
    auto* volume = system.findChild<ValueSlider*>("volume");
    ASSERT_TRUE(volume);
    EXPECT_EQ(volume->value(), 0.3);
    EXPECT_EQ(volume->findChild<QLabel*>("detail")->text(), "System output");
    auto* slider = volume->findChild<QSlider*>("slider");
    // The inner slider counts in thousandths, so 450 is a level of 0.45. While it is held down the
    // system volume sends nothing; letting go sends the one final level, through the workspace
    // outlet and not as an action on a display.
    slider->setSliderDown(true);
    slider->setValue(450);
    EXPECT_TRUE(workspace.empty());
    slider->setSliderDown(false);
    ASSERT_EQ(workspace.size(), 1u);
    EXPECT_EQ(std::get<WorkspaceAction::Volume>(workspace[0].value).level, 0.45);
    EXPECT_TRUE(actions.empty());
}

TEST_F(DisplayControlsTest, ProbingShowsOnlyItsLineAndNothingKnownShowsNothing) {
    auto probing = panel("A", "Corvid");
    probing.probingHardware = true;
    DisplayControls controls(model, probing, false);
    EXPECT_FALSE(controls.isHidden());
    EXPECT_FALSE(controls.findChild<QWidget*>("probing")->isHidden());
    EXPECT_FALSE(controls.findChild<ValueSlider*>());
    // Without the probing flag this panel has neither a brightness nor a hardware reading, so the
    // whole widget hides rather than leaving an empty row.
    probing.probingHardware = false;
    controls.setPanel(probing);
    EXPECT_TRUE(controls.isHidden());
}

} // namespace
} // namespace veluna::test
