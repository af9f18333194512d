// The live preview of the 2560 × 1440 monitor on the desk in each look: floating, in grayscale
// (both on the main display's pane) and filling the other monitor's pane, menu bar and all.
#include <gtest/gtest.h>

#include "pictures/LookPictures.h"

namespace veluna::test {
namespace {

class PreviewPictures : public LookPictures {};

TEST_P(PreviewPictures, TheThreePreviewsOnTheDeskRenderWithoutWarnings) {
    auto& desk = rig.application->desk();
    desk.resize(1100, 720);
    environment.apply(&desk);
    auto& preview = rig.application->preview();
    const std::vector<std::pair<PreviewStyle, const char*>> styles = {
        {PreviewStyle::floating(), "floating"},
        {PreviewStyle::grayscale(), "grayscale"},
        {PreviewStyle::fullScreen(3), "fullscreen"}};
    for (const auto& [style, name] : styles) {
        preview.open(2, "Corvid QH27", style, nullptr);
        // Until the window shows a frame of the capture (its threads post to the main queue).
        auto shown = [&] {
            auto* panel = rig.application->previewWindows().current();
            return panel && !panel->frame().isNull();
        };
        for (int round = 0; round < 1000 && !shown(); ++round) {
            rig.scheduler.runUntilIdle();
            rig.scheduler.waitForPosted(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(shown()) << name;
        savePicture(&desk, pictureName(look, QString("desk-preview-") + name));
        preview.finish(std::nullopt);
        rig.scheduler.runUntilIdle();
    }
    EXPECT_TRUE(pictureWarnings().isEmpty()) << pictureWarnings().join("\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Looks, PreviewPictures, everyLook(), lookName);

} // namespace
} // namespace veluna::test
