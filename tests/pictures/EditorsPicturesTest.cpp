// The identity editor and the menu-bar style editor, opened on the application's console window
// the way a user opens them, in every look.
#include <gtest/gtest.h>

#include "app/ui/editors/ConsoleSheets.h"
#include "app/ui/editors/IdentityEditor.h"
#include "app/ui/editors/MenuBarEditor.h"
#include "pictures/LookPictures.h"

namespace veluna::test {
namespace {

class EditorsPictures : public LookPictures {};

TEST_P(EditorsPictures, BothSheetsRenderWithoutWarnings) {
    auto& console = rig.application->console();
    auto& model = console.model();
    auto* sheets = console.window()->findChild<ConsoleSheets*>("consoleSheets");
    ASSERT_TRUE(sheets);

    std::optional<DisplayWindow::Panel> corvid;
    for (const auto& panel : model.panels())
        if (panel.display.name == "Corvid QH27") corvid = panel;
    ASSERT_TRUE(corvid);
    model.edit(*corvid);
    auto* identity = sheets->identityEditor();
    ASSERT_TRUE(identity);
    identity->findChild<NicknameField*>("nickname")->setText("Studio & <b>Grade</b>");
    savePicture(identity, pictureName(look, "identity-editor"));
    identity->reject();

    // Chosen before the sheet opens, so that its ring is on the mark and not on its way there.
    model.setMenuDesign({MenuMark::pixels, MenuBarDesign::Detail::size});
    model.openMenuEditor();
    auto* menu = sheets->menuEditor();
    ASSERT_TRUE(menu);
    savePicture(menu, pictureName(look, "menu-bar-editor"));
    menu->accept();
    EXPECT_TRUE(pictureWarnings().isEmpty()) << pictureWarnings().join("\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Looks, EditorsPictures, everyLook(), lookName);

} // namespace
} // namespace veluna::test
