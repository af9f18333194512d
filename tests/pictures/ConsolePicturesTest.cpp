#include <gtest/gtest.h>

#include "app/ui/console/ConsoleContent.h"
#include "pictures/LookPictures.h"

namespace veluna::test {
namespace {

class ConsolePictures : public LookPictures {};

// The console window with its sidebar and the selected display's header, previewing another size
// so that the badge and the selection bar show too; then with the keep-or-revert bar at its foot
// in the selection bar's place, and with the palette over the dimmed console.
TEST_P(ConsolePictures, TheDashboardRendersWithoutWarnings) {
    auto& console = rig.application->console();
    auto shown = console.model().selected();
    ASSERT_TRUE(shown);
    auto* content = console.content();
    for (const auto& group : shown->resolutionGroups(false, false))
        if (!shown->isCurrent(group.preferred())) {
            content->choose(group.preferred().id);
            break;
        }
    ASSERT_TRUE(content->selected());

    savePicture(console.window(), pictureName(look, "console-dashboard"));
    console.setModeConfirmation(DisplayWindow::ModeConfirmation{shown->name, 9});
    savePicture(console.window(), pictureName(look, "console-confirmation"));
    console.setModeConfirmation(std::nullopt);
    console.model().setPalette(true);
    savePicture(console.window(), pictureName(look, "console-palette"));
    EXPECT_TRUE(pictureWarnings().isEmpty()) << pictureWarnings().join("\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Looks, ConsolePictures, everyLook(), lookName);

} // namespace
} // namespace veluna::test
