// The Screen Test page for the 2560 × 1440 monitor in each look, and the desk with the grid
// covering that monitor's pane (its menu bar and nothing else of the desk hidden).
#include <gtest/gtest.h>

#include "pictures/LookPictures.h"

namespace veluna::test {
namespace {

class ScreenCheckPictures : public LookPictures {};

TEST_P(ScreenCheckPictures, ThePageAndAPatternOnTheDeskRenderWithoutWarnings) {
    auto& console = rig.application->console();
    auto& model = console.model();
    std::optional<DisplayWindow::Panel> corvid;
    for (const auto& panel : model.panels())
        if (panel.display.id == 2) corvid = panel;
    ASSERT_TRUE(corvid);
    model.setSelectedID(corvid->display.uuid);
    model.setPage(ConsolePage::check);
    savePicture(console.window(), pictureName(look, "console-check"));

    auto& desk = rig.application->desk();
    desk.resize(1100, 720);
    environment.apply(&desk);
    model.send(corvid->display, DisplayAction{DisplayAction::Check{CheckPattern::grid}});
    savePicture(&desk, pictureName(look, "desk-check"));
    EXPECT_TRUE(pictureWarnings().isEmpty()) << pictureWarnings().join("\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Looks, ScreenCheckPictures, everyLook(), lookName);

} // namespace
} // namespace veluna::test
