// The Screen Test page for the 2560 × 1440 monitor in each look, and the desk with the grid
// covering that monitor's pane (its menu bar and nothing else of the desk hidden).
#include <QApplication>
#include <QStyle>

#include <gtest/gtest.h>

#include "pictures/Picture.h"
#include "pictures/PictureLooks.h"
#include "support/ApplicationRig.h"

namespace veluna::test {
namespace {

class ScreenCheckPictures : public ::testing::TestWithParam<Look> {};

TEST_P(ScreenCheckPictures, ThePageAndAPatternOnTheDeskRenderWithoutWarnings) {
    const auto look = GetParam();
    auto environment = startPicture(look.language);
    ApplicationRig rig;
    ASSERT_TRUE(rig.system.appearance->setDarkAppearance(look.dark));
    rig.launch();
    auto& console = rig.application->console();
    environment.apply(console.window());
    auto& model = console.model();
    std::optional<DisplayWindow::Panel> corvid;
    for (const auto& panel : model.panels())
        if (panel.display.id == 2) corvid = panel;
    ASSERT_TRUE(corvid);
    model.setSelectedID(corvid->display.uuid);
    model.setPage(ConsolePage::check);
    const QString suffix = look.dark ? "dark" : "light";
    savePicture(console.window(), QString("%1-console-check-%2").arg(look.language, suffix));

    auto& desk = rig.application->desk();
    desk.resize(1100, 720);
    environment.apply(&desk);
    model.send(corvid->display, DisplayAction{DisplayAction::Check{CheckPattern::grid}});
    savePicture(&desk, QString("%1-desk-check-%2").arg(look.language, suffix));
    EXPECT_TRUE(pictureWarnings().isEmpty()) << pictureWarnings().join("\n").toStdString();
    QApplication::setPalette(QApplication::style()->standardPalette());
}

INSTANTIATE_TEST_SUITE_P(Looks, ScreenCheckPictures, everyLook(), lookName);

} // namespace
} // namespace veluna::test
