// The Arrangement page with a proposal to apply and with one that overlaps another display, and
// the Color & Hardware page of the monitor that offers every control, in each look.
#include <QAbstractButton>

#include <gtest/gtest.h>

#include "app/ui/DisplayWindowController.h"
#include "app/ui/Interaction.h"
#include "app/ui/arrangement/ArrangementControls.h"
#include "app/ui/console/ConsoleContent.h"
#include "pictures/LookPictures.h"
#include "support/HdrWorld.h"

namespace veluna::test {
namespace {

// On the world whose 2560 × 1440 monitor offers every control, its monitors answering in the rig's
// virtual time; the application goes before the world's clock is taken back.
class PagesPictures : public LookPictures {
protected:
    PagesPictures() : LookPictures([] { return std::make_unique<sim::World>(worldWithHDR()); }) {}
    void SetUp() override {
        rig.world->setMonitorClock(&rig.scheduler);
        LookPictures::SetUp();
    }
    void TearDown() override {
        rig.application.reset();
        rig.world->setMonitorClock(nullptr);
        LookPictures::TearDown();
    }
};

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
    auto& console = rig.application->console();
    auto& model = console.model();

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
    savePicture(console.window(), pictureName(look, "console-arrangement"));
    // Left of the 2560 × 1440 monitor it would cover the built-in panel.
    click(page, "side-left");
    ASSERT_EQ(page->view().status, ArrangementView::Status::overlap);
    savePicture(console.window(), pictureName(look, "console-arrangement-overlap"));

    model.setSelectedID(uuidOf(model, 2));
    model.setPage(ConsolePage::advanced);
    savePicture(console.window(), pictureName(look, "console-advanced"));
    EXPECT_TRUE(pictureWarnings().isEmpty()) << pictureWarnings().join("\n").toStdString();
    setReduceMotion(false);
}

INSTANTIATE_TEST_SUITE_P(Looks, PagesPictures, everyLook(), lookName);

} // namespace
} // namespace veluna::test
