// The menu-bar style editor: what its controls ask without widgets, and the sheet on the console
// window writing the design at once, so that the desk's status item follows while it is open.
#include "app/ui/editors/MenuBarEditor.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "app/console/MenuBarChoice.h"
#include "app/ui/Interaction.h"
#include "app/ui/StatusItem.h"
#include "app/ui/editors/ConsoleSheets.h"
#include "support/ApplicationRig.h"

namespace veluna {
namespace {

using D = MenuBarDesign::Detail;
using M = MenuMark;

// Each function answers with the whole new design, or with nothing when the design would stay the
// same. The default is the wave mark without a detail.
TEST(MenuBarChoice, AMarkKeepsTheDetailADetailKeepsTheMarkAndResetLeavesTheDefault) {
    const MenuBarDesign start{M::outline, D::count};
    EXPECT_EQ(MenuBarChoice::mark(start, M::pixels), (MenuBarDesign{M::pixels, D::count}));
    EXPECT_EQ(MenuBarChoice::detail(start, D::rate), (MenuBarDesign{M::outline, D::rate}));
    EXPECT_EQ(MenuBarChoice::reset(start), MenuBarDesign{});
    // What the design already is asks for nothing.
    EXPECT_EQ(MenuBarChoice::mark(start, M::outline), std::nullopt);
    EXPECT_EQ(MenuBarChoice::detail(start, D::count), std::nullopt);
    EXPECT_EQ(MenuBarChoice::reset(MenuBarDesign{}), std::nullopt);
    // Reset is offered exactly off the default: a design that differs in either field.
    EXPECT_FALSE(MenuBarChoice::canReset({M::wave, D::none}));
    EXPECT_TRUE(MenuBarChoice::canReset({M::wave, D::rate}));
    EXPECT_TRUE(MenuBarChoice::canReset({M::pixels, D::none}));
    EXPECT_EQ(MenuBarChoice::title(M::outline), "Minimal");
}

struct MenuBarEditorSheet : ::testing::Test {
    test::ApplicationRig rig;
    DisplayWindowController& console = rig.application->console();
    DisplaySelection& model = console.model();
    MenuBarEditor* sheet = nullptr;

    // A constructor cannot use gtest's ASSERT macros, so a sheet that is not found stays null and
    // each test asserts it first.
    MenuBarEditorSheet() {
        rig.launch();
        model.openMenuEditor();
        auto* sheets = console.window()->findChild<ConsoleSheets*>("consoleSheets");
        if (sheets) sheet = sheets->menuEditor();
    }
    // Reduced motion is a setting of the whole process. Resetting it here covers a test that ends
    // early on a failed assertion too.
    ~MenuBarEditorSheet() override { setReduceMotion(false); }
    template <class T = QWidget> T* find(const char* name) { return sheet->findChild<T*>(name); }
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so it is
    // emitted by hand. The index is the enum's value, which needs the box to list the details in
    // the enum's order.
    void chooseDetail(D detail) {
        auto* box = find<QComboBox>("detail");
        box->setCurrentIndex(int(detail));
        emit box->activated(int(detail));
    }
};

// Each change is followed from the control to the model, to the status item and to both preview
// strips, with no step that applies it. Reset takes the same path back, and Return then ends the
// editing.
TEST_F(MenuBarEditorSheet, TheStatusItemFollowsEveryChangeWhileTheSheetIsOpen) {
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    auto* item = rig.application->statusItem().button();
    auto* reset = find<QPushButton>("reset");
    EXPECT_FALSE(reset->isEnabled());

    QTest::mouseClick(find("mark-pixels"), Qt::LeftButton);
    chooseDetail(D::count);
    EXPECT_EQ(model.menuDesign(), (MenuBarDesign{M::pixels, D::count}));
    EXPECT_EQ(rig.application->statusItem().drawnMark(), M::pixels);
    // Counted from the model's panels, so the test does not depend on how many displays the rig
    // connects.
    const auto connected = std::count_if(model.panels().begin(), model.panels().end(),
                                         [](const DisplayWindow::Panel& p) { return p.connected; });
    const QString count = QString::number(connected);
    EXPECT_EQ(item->title(), count);
    EXPECT_EQ(sheet->strip(false)->text(), count);
    EXPECT_EQ(sheet->strip(true)->text(), count);
    EXPECT_EQ(sheet->strip(true)->mark(), M::pixels);
    EXPECT_TRUE(reset->isEnabled());
    // Choosing the current mark sends nothing and keeps it chosen.
    QTest::mouseClick(find("mark-pixels"), Qt::LeftButton);
    EXPECT_TRUE(find<QAbstractButton>("mark-pixels")->isChecked());
    EXPECT_TRUE(sheet->isVisible());

    reset->click();
    EXPECT_EQ(model.menuDesign(), MenuBarDesign{});
    EXPECT_EQ(rig.application->statusItem().drawnMark(), M::wave);
    // With no detail the item has no text beside its mark and is square again.
    EXPECT_TRUE(item->square());
    EXPECT_TRUE(sheet->strip(false)->text().isEmpty());
    EXPECT_FALSE(reset->isEnabled());
    // Read back from the stored defaults, which must agree with the model after the reset.
    EXPECT_EQ(MenuBarDesign::load(rig.defaults), MenuBarDesign{});

    QTest::keyClick(sheet, Qt::Key_Return);
    EXPECT_FALSE(model.editingMenu());
}

TEST_F(MenuBarEditorSheet, TheRingSlidesToTheNewMarkButJumpsUnderReduceMotion) {
    ASSERT_TRUE(sheet);
    // The layout has to settle first, as the ring's place is compared with that of the marks.
    QApplication::processEvents();
    auto* pixels = find("mark-pixels");
    auto* outline = find("mark-outline");
    EXPECT_EQ(sheet->ring()->geometry(), find("mark-wave")->geometry());
    QTest::mouseClick(pixels, Qt::LeftButton);
    // Asked straight after the click, when the slide has begun but the ring is not yet at its
    // goal.
    EXPECT_TRUE(sheet->ringMoving());
    EXPECT_NE(sheet->ring()->geometry(), pixels->geometry());

    // The first slide may still be running here; the next click must end it and put the ring on
    // the new mark at once.
    setReduceMotion(true);
    QTest::mouseClick(outline, Qt::LeftButton);
    EXPECT_FALSE(sheet->ringMoving());
    EXPECT_EQ(sheet->ring()->geometry(), outline->geometry());
}

} // namespace
} // namespace veluna
