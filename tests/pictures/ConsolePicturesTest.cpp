#include <QApplication>
#include <QDir>
#include <QStyle>

#include <gtest/gtest.h>

#include "app/ui/LanguageEnvironment.h"
#include "app/ui/console/ConsoleContent.h"
#include "engine/model/AppLanguage.h"
#include "pictures/Picture.h"
#include "pictures/PictureLooks.h"
#include "support/ApplicationRig.h"

namespace veluna::test {
namespace {

class ConsolePictures : public ::testing::TestWithParam<Look> {};

// The console window with its sidebar and the selected display's header, previewing another size
// so that the badge and the selection bar show too; then with the keep-or-revert bar at its foot
// in the selection bar's place, and with the palette over the dimmed console.
TEST_P(ConsolePictures, TheDashboardRendersWithoutWarnings) {
    const auto look = GetParam();
    auto environment = startPicture(look.language);

    ApplicationRig rig;
    // The application takes its palette from the system's appearance.
    ASSERT_TRUE(rig.system.appearance->setDarkAppearance(look.dark));
    rig.launch();
    auto& console = rig.application->console();
    environment.apply(console.window());
    auto shown = console.model().selected();
    ASSERT_TRUE(shown);
    auto* content = console.content();
    for (const auto& group : shown->resolutionGroups(false, false))
        if (!shown->isCurrent(group.preferred())) {
            content->choose(group.preferred().id);
            break;
        }
    ASSERT_TRUE(content->selected());

    auto name = [&](const char* what) {
        return QString("%1-console-%2-%3").arg(look.language, what, look.dark ? "dark" : "light");
    };
    savePicture(console.window(), name("dashboard"));
    console.setModeConfirmation(DisplayWindow::ModeConfirmation{shown->name, 9});
    savePicture(console.window(), name("confirmation"));
    console.setModeConfirmation(std::nullopt);
    console.model().setPalette(true);
    savePicture(console.window(), name("palette"));
    EXPECT_TRUE(pictureWarnings().isEmpty()) << pictureWarnings().join("\n").toStdString();
    QApplication::setPalette(QApplication::style()->standardPalette());
}

INSTANTIATE_TEST_SUITE_P(Looks, ConsolePictures, everyLook(), lookName);

} // namespace
} // namespace veluna::test
