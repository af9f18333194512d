// The lighting-scenes page and the level indicator, rendered on the application's own model.
#include <QDir>

#include <gtest/gtest.h>

#include "app/ui/LanguageEnvironment.h"
#include "app/ui/levels/ExternalLevelHUD.h"
#include "app/ui/scenes/LightingScenesPage.h"
#include "engine/model/AppLanguage.h"
#include "pictures/Picture.h"
#include "support/ApplicationRig.h"

namespace veluna::test {
namespace {

class ScenesPictures : public ::testing::TestWithParam<const char*> {};

TEST_P(ScenesPictures, ScenesPageAndLevelIndicatorRenderWithoutWarnings) {
    const std::string language = GetParam();
    auto environment = startPicture(language);

    ApplicationRig rig;
    // Set before the launch, so that the monitors answer in the rig's virtual time from the
    // application's first request on.
    rig.world->setMonitorClock(&rig.scheduler);
    rig.launch();
    auto& model = rig.application->console().model();
    auto lights = model.lights();
    ASSERT_FALSE(lights.empty());
    // The scene is built from the lights the model reports now, hence the check that there are
    // some. The markup in its name lets the pictures show how the page and the alert draw such
    // text.
    model.storeScenes({LightScene{QUuid::createUuid(), "Evening <b>", lights}});

    QWidget window;
    environment.apply(&window);
    // The window owns the page and is declared after the rig, so both go before the model the page
    // refers to.
    auto* page = new LightingScenesPage(model, &window);
    page->setGeometry(24, 20, 720, 860);
    // 24 + 720 + 24 = 768 and 20 + 860 + 20 = 900 leave equal margins on opposite sides.
    window.resize(768, 900);
    QString prefix = QString::fromStdString(language) + "-";
    savePicture(&window, prefix + "scenes");
    // Brings up the confirmation as a child of the page, where it is found by name; it is closed
    // again after its picture.
    page->remove(model.scenes()[0]);
    auto* alert = page->findChild<QWidget*>("deleteScene");
    ASSERT_TRUE(alert);
    savePicture(alert, prefix + "scenes-delete-alert");
    alert->close();

    auto& hud = rig.application->levelHUD();
    // The second rectangle starts 25 lower and is 25 shorter, so both end at 1080.
    platform::Screen screen{2, {0, 0, 1920, 1080}, {0, 25, 1920, 1055}, "Screen"};
    hud.show(LevelKind::brightness, 0.735, "Corvid QH27", "C", screen);
    hud.window()->resize(int(ExternalLevelHUD::kWidth), int(ExternalLevelHUD::kHeight));
    savePicture(hud.window(), prefix + "level-indicator");
    EXPECT_TRUE(pictureWarnings().isEmpty()) << pictureWarnings().join("\n").toStdString();
    rig.world->setMonitorClock(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Languages, ScenesPictures, ::testing::Values("en-US", "ar"), [](const auto& info) {
    std::string name = info.param;
    std::erase(name, '-');
    return name;
});

} // namespace
} // namespace veluna::test
