// The two pages' own widgets on a small model: Escape drops a proposal, the preview menu shows an
// outside name as it is, and removing a virtual display asks first.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "app/Panels.h"
#include "app/ui/advanced/AdvancedControls.h"
#include "app/ui/arrangement/ArrangementControls.h"
#include "core/MemoryDefaults.h"
#include "engine/model/AppLanguage.h"

namespace veluna {
namespace {

struct PagesView : ::testing::Test {
    void SetUp() override { AppLanguage::shared().select("en-US"); }
    // `defaults` and `sent` stand before `model`, which is given the one and writes to the other.
    // Members are destroyed in reverse order, so both outlive the model.
    MemoryDefaults defaults;
    std::vector<DisplayAction> sent;
    DisplaySelection model{defaults,
                           [this](const PhysicalDisplay&, const DisplayAction& a) { sent.push_back(a); },
                           [](const WorkspaceAction&) {}};

    // "D" right of the main display "R", "R" named with an ampersand.
    DisplayWindow::Panel display() {
        auto d = test::panel("D", "Display");
        d.frame = {{2560, 180}, {1920, 1080}};
        // The 9 is the display id that a full-screen preview on "R" has to name as its
        // destination.
        d.references = {{9, "R", "Studio & Co <b>", {{0, 0}, {2560, 1440}}, true}};
        auto r = test::panel("R", "Studio & Co <b>", true);
        r.frame = {{0, 0}, {2560, 1440}};
        model.applyIdentities({d, r});
        return d;
    }
};

TEST_F(PagesView, EscapeDropsTheProposal) {
    QWidget window;
    auto* page = new ArrangementControls(model, display(), &window);
    window.show();
    // Key presses are meant for the active window, so the test waits for activation before it
    // sends Escape.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    page->findChild<QAbstractButton*>("side-below")->click();
    ASSERT_TRUE(page->editor().draft());
    EXPECT_TRUE(page->findChild<QPushButton*>("cancelPlacement")->isVisible());
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(page->editor().draft());
    EXPECT_FALSE(page->findChild<QPushButton*>("cancelPlacement")->isVisible());
    // The proposal lives in the page: neither making nor dropping it sends an intent.
    EXPECT_TRUE(sent.empty());
}

TEST_F(PagesView, ThePreviewMenuShowsOutsideNamesAsTheyAreAndRemovalAsksFirst) {
    auto d = display();
    d.isVirtual = true;
    AdvancedControls page(model, d);
    page.rebuildPreviewMenu();
    QStringList texts;
    for (QAction* action : page.previewMenu()->actions())
        texts << action->text();
    // Qt reads a single ampersand in a menu text as the mark of a shortcut letter, so a literal
    // one has to be doubled. The "<b>" stays as typed, without being taken for formatting.
    EXPECT_EQ(texts, (QStringList{"Floating Window", "Grayscale", "Full Screen on Another Display",
                                  "Studio && Co <b>"}));
    // The last entry is "R", hence fullScreen(9) below.
    page.previewMenu()->actions().last()->trigger();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(std::get<DisplayAction::Preview>(sent.back().value).style, PreviewStyle::fullScreen(9));

    page.askRemoval();
    ASSERT_TRUE(page.removalDialog());
    page.removalDialog()->findChild<QPushButton*>("cancel")->click();
    EXPECT_EQ(sent.size(), 1u) << "Cancel sends nothing";
    // Cancelling does not use up the question: it can be asked again, and this time the remove
    // button sends the second intent, after the preview's.
    page.askRemoval();
    ASSERT_TRUE(page.removalDialog());
    page.removalDialog()->findChild<QPushButton*>("remove")->click();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<DisplayAction::Remove>(sent.back().value));
}

} // namespace
} // namespace veluna
