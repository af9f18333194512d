// The Display Modes page's catalogue of the default world's 2560 × 1440 monitor, as a user leaves
// it after each step: every size, compact rows, a size's variants open, a search that finds
// nothing, and the favourites filter with no favourites.
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "app/ui/console/ConsoleContent.h"
#include "app/ui/modes/ContentButton.h"
#include "app/ui/modes/ModeBrowser.h"
#include "app/ui/modes/ModeRow.h"
#include "pictures/LookPictures.h"

namespace veluna::test {
namespace {

class ModesPictures : public LookPictures {};

TEST_P(ModesPictures, TheCatalogueRendersWithoutWarnings) {
    auto& console = rig.application->console();
    console.window()->resize(1040, 900);
    auto* browser = console.content()->modeBrowser();
    ASSERT_TRUE(browser);
    auto press = [&](QAbstractButton* button) {
        ASSERT_TRUE(button);
        button->click();
        QApplication::processEvents();
    };

    savePicture(browser, pictureName(look, "modes-default"));
    press(browser->findChild<QAbstractButton*>("densitySwitch"));
    savePicture(browser, pictureName(look, "modes-compact"));
    press(browser->findChild<QAbstractButton*>("densitySwitch"));
    for (auto* row : browser->rows())
        if (row->expand()->isVisibleTo(row)) {
            press(row->expand());
            break;
        }
    ASSERT_TRUE(browser->state().expandedSize);
    QTest::qWait(300); // the panel's fade
    savePicture(browser, pictureName(look, "modes-expanded"));
    browser->searchField()->setFocus();
    QTest::keyClicks(browser->searchField(), "999 x 111");
    savePicture(browser, pictureName(look, "modes-no-match"));
    press(browser->findChild<QAbstractButton*>("clearSearch"));
    press(browser->findChild<QAbstractButton*>("filter-3"));
    savePicture(browser, pictureName(look, "modes-no-favourites"));
    EXPECT_TRUE(pictureWarnings().isEmpty()) << pictureWarnings().join("\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Looks, ModesPictures, everyLook(), lookName);

} // namespace
} // namespace veluna::test
