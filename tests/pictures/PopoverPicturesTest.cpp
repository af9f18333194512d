#include <QApplication>
#include <QDir>

#include <gtest/gtest.h>

#include "app/ui/DisplayWindowController.h"
#include "pictures/LookPictures.h"

namespace veluna::test {
namespace {

class PopoverPictures : public LookPictures {};

// The popover on the default world, the first display unfolded; the dark pictures also show the
// keep-or-revert bar, and the console window its quick-actions palette.
TEST_P(PopoverPictures, ThePopoverAndThePaletteRenderWithoutWarnings) {
    const auto [language, dark] = look;
    auto& console = rig.application->console();
    auto& model = console.model();
    ASSERT_GE(model.panels().size(), 2u);
    model.setSelectedID(model.panels().front().display.uuid);
    if (dark) console.setModeConfirmation(DisplayWindow::ModeConfirmation{model.panels().front().name, 5});
    environment.apply(console.popover());
    auto* compact = console.popover()->findChild<QWidget*>("compact");
    ASSERT_TRUE(compact);
    // Layouts settle only in a shown window; the popover is then sized by the dashboard's own report.
    console.popover()->setAttribute(Qt::WA_DontShowOnScreen);
    console.popover()->show();
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    EXPECT_EQ(console.compactContentHeight(), compact->sizeHint().height());

    QDir folder(VELUNA_BINARY_DIR "/pictures");
    folder.mkpath(".");
    QString name = QString("%1-%2").arg(language, dark ? "dark" : "light");
    EXPECT_TRUE(console.popover()->grab().save(folder.filePath(name + "-popover.png")));
    console.popover()->hide();
    if (dark) console.setModeConfirmation(std::nullopt);
    model.setPalette(true);
    savePicture(console.window(), name + "-palette");
    model.setPalette(false);
    EXPECT_TRUE(pictureWarnings().isEmpty()) << pictureWarnings().join("\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Looks, PopoverPictures, everyLook(), lookName);

} // namespace
} // namespace veluna::test
