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
// so that the badge and the selection bar show too.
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

    savePicture(console.window(),
                QString("%1-console-dashboard-%2").arg(look.language, look.dark ? "dark" : "light"));
    EXPECT_TRUE(pictureWarnings().isEmpty()) << pictureWarnings().join("\n").toStdString();
    QApplication::setPalette(QApplication::style()->standardPalette());
}

INSTANTIATE_TEST_SUITE_P(Looks, ConsolePictures, everyLook(), lookName);

} // namespace
} // namespace veluna::test
