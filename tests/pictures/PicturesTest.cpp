/*
 * Renders the application's windows in three languages, saves a picture of each and fails when Qt
 * has warned meanwhile. Both tests follow the same order: startPicture drops old warnings and
 * selects the language, the rig builds and launches the application, and the language's
 * environment goes to the windows before savePicture grabs them. The warnings are checked last, so
 * they cover construction, launch and drawing alike. The first test takes the windows one by one,
 * the second the desk in a busier state.
 */
#include <QApplication>
#include <QDir>

#include <gtest/gtest.h>

#include "app/ui/LanguageEnvironment.h"
#include "engine/model/AppLanguage.h"
#include "pictures/Picture.h"
#include "sim/WorldFile.h"
#include "support/ApplicationRig.h"

namespace veluna::test {
namespace {

class Pictures : public ::testing::TestWithParam<const char*> {};

TEST_P(Pictures, EveryWindowRendersWithoutWarnings) {
    const std::string language = GetParam();
    // Comes before the rig, so that the windows are made in this language and warnings raised
    // while they are made still count.
    auto environment = startPicture(language);

    ApplicationRig rig;
    auto& desk = rig.application->desk();
    desk.resize(1100, 720);
    rig.launch();
    auto& console = rig.application->console();
    auto& status = rig.application->statusItem();
    ASSERT_FALSE(console.model().panels().empty());
    environment.apply(&desk);
    environment.apply(console.window());
    environment.apply(console.popover());
    auto* compact = console.popover()->findChild<QWidget*>("compact");
    ASSERT_TRUE(compact);
    // The popover has not been opened here, so the height its content wants is passed on by hand
    // before the picture is taken.
    console.compactHeightReported(compact->sizeHint().height());

    QString prefix = QString::fromStdString(language) + "-";
    savePicture(status.button(), prefix + "status-item");
    savePicture(console.window(), prefix + "console");
    savePicture(console.popover(), prefix + "popover");
    savePicture(&desk, prefix + "desk");
    EXPECT_TRUE(pictureWarnings().isEmpty()) << pictureWarnings().join("\n").toStdString();
    // Catches a window left in the wrong direction, which would raise no warning; Arabic is the
    // right-to-left case.
    EXPECT_EQ(console.window()->layoutDirection(), environment.direction);
}

// The desk with windows on a display's screen (the identity marker, the level indicator), drawn
// inside that display's pane at the desk's scale, and a display that is turned off.
TEST_P(Pictures, TheDeskWithWindowsOnAScreenAndADisplayThatIsOff) {
    const std::string language = GetParam();
    auto environment = startPicture(language);
    auto spec = sim::defaultWorld();
    // The display is switched off in the description, before the world is built from it, so the
    // application finds it off at launch.
    spec.displays.at(2).enabled = false;
    ApplicationRig rig(std::make_unique<sim::World>(std::move(spec)));
    auto& desk = rig.application->desk();
    desk.resize(1100, 720);
    rig.launch();
    environment.apply(&desk);
    auto& console = rig.application->console();
    auto panels = console.model().panels();
    auto corvid = std::find_if(panels.begin(), panels.end(), [](const auto& p) { return p.display.id == 2; });
    ASSERT_NE(corvid, panels.end());
    console.model().identify(*corvid, corvid->identity, corvid->display.name);
    // The indicator is given a screen, not a display, so the one whose number equals the display's
    // id 2 is looked up first.
    for (const auto& screen : rig.connection->screens())
        if (screen.screenNumber == 2u)
            rig.application->levelHUD().show(LevelKind::brightness, 0.6, corvid->display.name,
                                             corvid->display.uuid, screen);
    savePicture(&desk, QString::fromStdString(language) + "-desk-windows");
    EXPECT_TRUE(pictureWarnings().isEmpty()) << pictureWarnings().join("\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, Pictures, ::testing::Values("en-US", "zh-Hans", "ar"),
                         [](const auto& info) {
                             // Test names may not contain hyphens, so "zh-Hans" becomes "zhHans".
                             std::string name = info.param;
                             std::erase(name, '-');
                             return name;
                         });

} // namespace
} // namespace veluna::test
