/*
 * Checks the popover's compact dashboard from its plain state up to the window that hosts it. The
 * state tests need no widgets: they cover which tile is unfolded, when a height is reported and
 * how a subtitle is put together. The view tests publish panels through the fixture's model, click
 * tiles and buttons, and read back widget visibility, the reported heights and the recorded
 * actions. The last test uses a real controller instead, to follow a reported height into the
 * popover's size.
 */
#include "app/ui/popover/CompactDashboard.h"

#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "app/PopoverFixture.h"
#include "app/console/CompactDashboardState.h"
#include "app/ui/DisplayWindowController.h"
#include "app/ui/Interaction.h"
#include "app/ui/SharedViews.h"
#include "core/ManualScheduler.h"

namespace veluna {
namespace {

TEST(CompactDashboardState, OnlyTheSelectedDisplaysTileUnfoldsUntilTheUserFoldsIt) {
    struct Case {
        bool collapsed;
        std::string uuid, selected;
        bool expanded;
    };
    // A tile is unfolded when its id is the selected one and the state is not collapsed. An empty
    // selection unfolds nothing.
    for (const auto& c : std::vector<Case>{{false, "A", "A", true},
                                           {false, "B", "A", false},
                                           {true, "A", "A", false},
                                           {false, "A", "", false}}) {
        CompactDashboardState state;
        state.collapsed = c.collapsed;
        EXPECT_EQ(state.expanded(c.uuid, c.selected), c.expanded) << c.uuid << " " << c.selected;
    }
}

TEST(CompactDashboardState, TheHeightIsReportedRoundedUpOnlyWhenItChangesAndBothPartsAreMeasured) {
    // The calls below share one state and their order matters, since each sum is compared with the
    // last height reported.
    CompactDashboardState state;
    // The second part is still 0, which counts as not measured, so nothing is reported.
    EXPECT_EQ(state.measured(52.5, 0), std::nullopt);
    // 52.5 + 300.2 = 352.7, rounded up to 353. The next sum, 352.9, rounds to the same number and
    // is held back; 360.2 then gives 361.
    EXPECT_EQ(state.measured(52.5, 300.2), 353);
    EXPECT_EQ(state.measured(52.6, 300.3), std::nullopt); // still 353
    EXPECT_EQ(state.measured(60, 300.2), 361);
}

TEST(CompactDashboardState, TheSubtitleNamesSizeRateAndScalingOrTheStatus) {
    auto virtualPanel = test::panel("A", "Alpha");
    virtualPanel.mode = test::mode(1280, 720, 2560, 1440, 60);
    virtualPanel.currentRung = Rung{1280, 720};
    EXPECT_EQ(compactSubtitle(virtualPanel), "1280 \u00D7 720 · 60 Hz · Virtual Veluna");
    // The mode is the same as before; dropping the rung alone turns "Virtual Veluna" into
    // "Veluna".
    auto hidpi = virtualPanel;
    hidpi.currentRung.reset();
    EXPECT_EQ(compactSubtitle(hidpi), "1280 \u00D7 720 · 60 Hz · Veluna");
    auto plain = test::panel("B", "Bravo");
    EXPECT_EQ(compactSubtitle(plain), "2560 \u00D7 1440 · 60 Hz · Standard");
    // Without a mode there is no size or rate to name, so the status text takes over.
    plain.mode.reset();
    EXPECT_EQ(compactSubtitle(plain), plain.status());
}

class CompactDashboardView : public ::testing::Test, public test::PopoverModel {
protected:
    // Heights in the order the view reported them. The view's callback writes here through the
    // fixture, so a view must not outlive it.
    std::vector<double> reports;
    std::unique_ptr<CompactDashboard> make() {
        auto view = std::make_unique<CompactDashboard>(model, [this](double h) { reports.push_back(h); });
        view->resize(CompactDashboard::kWidth, 600);
        return view;
    }
};

TEST_F(CompactDashboardView, TappingTilesSelectsUnfoldsAndFolds) {
    twoDisplays();
    model.setSelectedID("B");
    auto view = make();
    EXPECT_TRUE(view->tileExpanded("B"));
    EXPECT_FALSE(view->tileExpanded("A"));

    QTest::mouseClick(view->tileButton("A"), Qt::LeftButton);
    EXPECT_EQ(model.selectedID(), "A");
    EXPECT_TRUE(view->tileExpanded("A"));
    EXPECT_FALSE(view->tileExpanded("B"));

    // A click on the tile already selected toggles its fold and leaves the selection alone; a
    // click on another tile selects and unfolds it.
    QTest::mouseClick(view->tileButton("A"), Qt::LeftButton);
    EXPECT_EQ(model.selectedID(), "A");
    EXPECT_FALSE(view->tileExpanded("A"));
    QTest::mouseClick(view->tileButton("A"), Qt::LeftButton);
    EXPECT_TRUE(view->tileExpanded("A"));
}

// A shown tile folds and unfolds by animating its height; under Reduce Motion it changes at once.
TEST_F(CompactDashboardView, FoldingAnimatesUnlessMotionIsReduced) {
    twoDisplays();
    model.setSelectedID("A");
    auto view = make();
    // The view counts as shown, which the animation needs, without a window appearing on the
    // screen.
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->show();
    auto* detail = view->findChild<QWidget*>("tile-A")->findChild<QWidget*>("tileDetail");
    ASSERT_FALSE(detail->isHidden());

    QTest::mouseClick(view->tileButton("A"), Qt::LeftButton); // folds
    EXPECT_FALSE(detail->isHidden()) << "still shrinking";
    // Waits up to about a second (100 × 10 ms) and stops as soon as the detail is hidden, so the
    // test does not depend on the animation's exact length.
    for (int i = 0; i < 100 && !detail->isHidden(); ++i)
        QTest::qWait(10);
    EXPECT_TRUE(detail->isHidden());

    setReduceMotion(true);
    QTest::mouseClick(view->tileButton("A"), Qt::LeftButton); // unfolds
    EXPECT_FALSE(detail->isHidden());
    // QWIDGETSIZE_MAX is Qt's value for no height limit: a running animation would hold the detail
    // at a smaller one.
    EXPECT_EQ(detail->maximumHeight(), QWIDGETSIZE_MAX) << "no animation";
    QTest::mouseClick(view->tileButton("A"), Qt::LeftButton);
    EXPECT_TRUE(detail->isHidden());
    // The setting belongs to no view and would carry over into later tests. The checks above are
    // EXPECTs, so a failing one still reaches this line.
    setReduceMotion(false);
}

TEST_F(CompactDashboardView, SectionsFollowTheWorldAndAnOffDisplayShowsOnlyItsMessage) {
    auto view = make();
    auto* empty = view->findChild<QLabel*>("noDisplays");
    // The view is never shown in this test, so isVisible() would be false for every child;
    // isHidden() tells whether a widget was itself hidden.
    EXPECT_FALSE(empty->isHidden());
    EXPECT_EQ(empty->text(), "No Displays Detected");
    EXPECT_TRUE(view->findChild<QWidget*>("arrangementSection")->isHidden());

    twoDisplays();
    EXPECT_TRUE(empty->isHidden());
    EXPECT_FALSE(view->findChild<QWidget*>("groupBrightness")->isHidden());
    EXPECT_FALSE(view->findChild<QWidget*>("arrangementSection")->isHidden());

    // The panels are a copy: the change takes effect when it is published again through
    // applyIdentities.
    auto panels = model.panels();
    panels[0].connected = false;
    panels[0].message = "<b>Asleep</b>";
    model.applyIdentities(panels);
    auto* tile = view->findChild<QWidget*>("tile-A");
    EXPECT_TRUE(tile->findChild<QWidget*>("compactModePicker")->isHidden());
    EXPECT_FALSE(tile->findChild<QWidget*>("tileMessage")->isHidden());
    EXPECT_TRUE(view->findChild<QWidget*>("groupBrightness")->isHidden()); // one light left
}

TEST_F(CompactDashboardView, TheConfirmationBarGrowsTheReportAndKeepsOrReverts) {
    twoDisplays();
    auto view = make();
    view->show();
    // Layout and the height report need the event loop to run, so events are processed before
    // reports is read, here and after the confirmation is set.
    QApplication::processEvents();
    ASSERT_FALSE(reports.empty());
    double before = reports.back();

    model.setConfirmation(DisplayWindow::ModeConfirmation{"Alpha", 15});
    QApplication::processEvents();
    EXPECT_GT(reports.back(), before);
    auto* bar = view->findChild<QWidget*>("confirmationBar");
    EXPECT_EQ(bar->findChild<QLabel*>("confirmationQuestion")->text(),
              "Keep this mode? Reverting in 15 seconds");
    QTest::mouseClick(bar->findChild<QPushButton*>("keep"), Qt::LeftButton);
    // The fixture only records the answer to "keep", so the bar is still there for the second
    // click and both answers arrive in order.
    QTest::mouseClick(bar->findChild<QPushButton*>("revert"), Qt::LeftButton);
    ASSERT_EQ(sent.workspace.size(), 2u);
    EXPECT_TRUE(std::get<WorkspaceAction::ConfirmMode>(sent.workspace[0].value).keep);
    EXPECT_FALSE(std::get<WorkspaceAction::ConfirmMode>(sent.workspace[1].value).keep);
}

TEST_F(CompactDashboardView, TheReportSizesThePopover) {
    // Declared before the settings so that it is destroyed after them, and their file is written
    // while the folder still exists.
    QTemporaryDir folder;
    QSettings settings{folder.filePath("settings.ini"), QSettings::IniFormat};
    ManualScheduler scheduler;
    DisplayWindowController console(
        defaults, settings, scheduler,
        ConsoleOutlets{[](const PhysicalDisplay&, const DisplayAction&) {}, [](const WorkspaceAction&) {}});
    auto a = test::modesPanel("A", "Alpha");
    console.setPanels({a});
    console.setSelectedID("A");
    QApplication::processEvents();
    ASSERT_TRUE(console.compactContentHeight());
    double height = *console.compactContentHeight();
    // The popover takes the content's height up to the controller's limit.
    EXPECT_EQ(console.popover()->height(), int(std::min(height, console.compactHeightLimit())));
    // A reported height of 0 still leaves the popover 1 high.
    console.compactHeightReported(0);
    EXPECT_EQ(console.popover()->height(), 1);
}

} // namespace
} // namespace veluna
