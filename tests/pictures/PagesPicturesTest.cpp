// The Arrangement page with a proposal to apply and with one that overlaps another display, and
// the Color & Hardware page of the monitor that offers every control, in each look.
#include <QAbstractButton>
#include <QApplication>
#include <QStyle>

#include <gtest/gtest.h>

#include "app/ui/DisplayWindowController.h"
#include "app/ui/Interaction.h"
#include "app/ui/arrangement/ArrangementControls.h"
#include "app/ui/console/ConsoleContent.h"
#include "pictures/Picture.h"
#include "pictures/PictureLooks.h"
#include "support/ApplicationRig.h"
#include "support/HdrWorld.h"

namespace veluna::test {
namespace {

class PagesPictures : public ::testing::TestWithParam<Look> {};

std::string uuidOf(const DisplaySelection& model, DisplayID id) {
    for (const auto& panel : model.panels())
        if (panel.display.id == id) return panel.display.uuid;
    return {};
}

void click(QWidget* root, const char* name) {
    auto* button = root->findChild<QAbstractButton*>(name);
    ASSERT_TRUE(button) << name;
    ASSERT_TRUE(button->isEnabled()) << name;
    button->click();
}

TEST_P(PagesPictures, TheArrangementAndColorPagesRenderWithoutWarnings) {
    const auto look = GetParam();
    auto environment = startPicture(look.language);
    ApplicationRig rig(std::make_unique<sim::World>(worldWithHDR()));
    rig.world->setMonitorClock(&rig.scheduler);
    ASSERT_TRUE(rig.system.appearance->setDarkAppearance(look.dark));
    rig.launch();
    auto& console = rig.application->console();
    environment.apply(console.window());
    auto& model = console.model();
    const QString suffix = look.dark ? "dark" : "light";
    auto name = [&](const char* what) {
        return QString("%1-console-%2-%3").arg(look.language, what, suffix);
    };

    // The 1920 × 1080 monitor below the 2560 × 1440 one, at its end, 8 points in: not applied yet.
    model.setSelectedID(uuidOf(model, 3));
    model.setReferences({{uuidOf(model, 3), uuidOf(model, 2)}});
    model.setPage(ConsolePage::arrangement);
    // The preview shows the proposal where it ends, not a step of its spring.
    setReduceMotion(true);
    auto* page = console.window()->findChild<ArrangementControls*>("arrangementControls");
    ASSERT_TRUE(page);
    click(page, "side-below");
    click(page, "align-end");
    click(page, "nudgeBackward");
    ASSERT_TRUE(page->view().apply);
    savePicture(console.window(), name("arrangement"));
    // Left of the 2560 × 1440 monitor it would cover the built-in panel.
    click(page, "side-left");
    ASSERT_EQ(page->view().status, ArrangementView::Status::overlap);
    savePicture(console.window(), name("arrangement-overlap"));

    model.setSelectedID(uuidOf(model, 2));
    model.setPage(ConsolePage::advanced);
    savePicture(console.window(), name("advanced"));
    EXPECT_TRUE(pictureWarnings().isEmpty()) << pictureWarnings().join("\n").toStdString();
    setReduceMotion(false);
    rig.application.reset();
    rig.world->setMonitorClock(nullptr);
    QApplication::setPalette(QApplication::style()->standardPalette());
}

INSTANTIATE_TEST_SUITE_P(Looks, PagesPictures, everyLook(), lookName);

} // namespace
} // namespace veluna::test
