// The Screen Test page: the nine thumbnails in the test's order send a test for the shown display,
// and the grid, the mirroring notice and the stop-preview button follow the display's state and
// the preview flag on each publish.
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "app/PopoverFixture.h"
#include "app/ui/check/ScreenCheckDesk.h"
#include "app/ui/console/ConsoleContent.h"
#include "engine/model/AppLanguage.h"

namespace veluna::test {
namespace {

// The language is shared by the whole process, so it is fixed to English for the texts compared
// here and reset afterwards, or later tests would inherit it.
struct ScreenCheckDeskTest : ::testing::Test {
    PopoverModel fixture;
    DisplayWindow::Panel shown = panel("A", "Alpha", true);
    ScreenCheckDeskTest() { AppLanguage::shared().select("en-US"); }
    ~ScreenCheckDeskTest() override { AppLanguage::shared().select(""); }
};

TEST_F(ScreenCheckDeskTest, ThumbnailsInTheTestsOrderSendATestForTheShownDisplay) {
    ScreenCheckDesk page(fixture.model, shown);
    auto* grid = page.findChild<QWidget*>("patternGrid");
    ASSERT_TRUE(grid);
    // Direct children come in the order in which they were added, which lets the index stand for
    // the position in the grid. The size check that follows also guards the access to buttons[8].
    const auto buttons = grid->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(buttons.size(), 9);
    const auto order = allCases<CheckPattern>();
    // Each button is named after its pattern's raw value, so comparing names index by index checks
    // the order.
    for (std::size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(buttons[qsizetype(i)]->objectName().toStdString(), rawValue(order[i]));
    EXPECT_EQ(buttons[0]->accessibleName(), "View full screen White");
    EXPECT_EQ(buttons[8]->findChild<QLabel*>()->text(), "Grid");

    QTest::mouseClick(buttons[8], Qt::LeftButton);
    ASSERT_EQ(fixture.sent.actions.size(), 1u);
    // The action is addressed to the display the page was built with, and its pattern is that of
    // the clicked thumbnail, the last one in the order.
    EXPECT_EQ(fixture.sent.actions[0].first, "A");
    const auto* check = std::get_if<DisplayAction::Check>(&fixture.sent.actions[0].second.value);
    ASSERT_TRUE(check);
    EXPECT_EQ(check->pattern, CheckPattern::grid);
}

TEST_F(ScreenCheckDeskTest, TheGridRefusesWhileMirroredPreviewingPendingOrDisconnected) {
    // The first four flags are the state put in, the last two what the page must then show. Notice
    // and stop button are independent of each other: a display that is mirrored during a preview
    // shows both.
    struct Case {
        const char* name;
        bool mirrored, preview, pending, connected;
        bool notice, stopButton;
    };
    for (const auto& c : std::initializer_list<Case>{
             {"ready", false, false, false, true, false, false},
             {"mirrored", true, false, false, true, true, false},
             {"previewing", false, true, false, true, false, true},
             {"mirrored and previewing", true, true, false, true, true, true},
             {"pending", false, false, true, true, false, false},
             {"disconnected", false, false, false, false, false, false},
         }) {
        auto p = shown;
        p.mirrored = c.mirrored;
        p.pending = c.pending;
        p.connected = c.connected;
        // The model is shared by all passes, so the flag is set anew each time, before the page is
        // built from it.
        fixture.model.setPreview(c.preview);
        ScreenCheckDesk page(fixture.model, p);
        // isVisible() is true only when the parents are shown too, so without this the notice and
        // the button would always count as hidden.
        page.show();
        // Any one of the four conditions is enough to disable the grid. The static rule and the
        // widget built from it are both held to this value.
        const bool enabled = !c.mirrored && !c.preview && !c.pending && c.connected;
        EXPECT_EQ(ScreenCheckDesk::gridEnabled(p, c.preview), enabled) << c.name;
        EXPECT_EQ(page.findChild<QWidget*>("patternGrid")->isEnabled(), enabled) << c.name;
        EXPECT_EQ(page.findChild<QWidget*>("mirrorNotice")->isVisible(), c.notice) << c.name;
        auto* stop = page.findChild<QPushButton*>("stopPreview");
        EXPECT_EQ(stop->isVisible(), c.stopButton) << c.name;

        // Forgets the actions of earlier passes, so the counts below belong to this case alone.
        fixture.sent = {};
        // The click is sent in every case; on a disabled grid it must leave no action behind.
        QTest::mouseClick(page.findChild<QPushButton*>(QString::fromUtf8(rawValue(CheckPattern::red).data())),
                          Qt::LeftButton);
        EXPECT_EQ(fixture.sent.actions.empty(), !enabled) << c.name;
        // Clicked only where it is visible. Stopping concerns the whole workspace, so it arrives
        // there and not among the display actions.
        if (c.stopButton) {
            QTest::mouseClick(stop, Qt::LeftButton);
            ASSERT_EQ(fixture.sent.workspace.size(), 1u) << c.name;
            EXPECT_TRUE(
                std::holds_alternative<WorkspaceAction::StopPreview>(fixture.sent.workspace[0].value));
        }
    }
}

TEST_F(ScreenCheckDeskTest, TheConsolesScreenTestPageFollowsEachPublish) {
    fixture.twoDisplays();
    fixture.model.setPage(ConsolePage::check);
    ConsoleContent content(fixture.model);
    content.show();
    // Looked up again on each call, so the test does not rely on the page keeping the same widgets
    // from one publish to the next.
    auto grid = [&] {
        return content.findChild<QWidget*>("screenCheckDesk")->findChild<QWidget*>("patternGrid");
    };
    ASSERT_TRUE(content.findChild<QWidget*>("screenCheckDesk"));
    EXPECT_TRUE(grid()->isEnabled());
    // No call to the page follows: setting the flag has to reach the content by itself before the
    // next line reads it.
    fixture.model.setPreview(true);
    EXPECT_FALSE(grid()->isEnabled());
    EXPECT_TRUE(content.findChild<QWidget*>("stopPreview")->isVisible());
    // The preview ends: the next publish enables the grid again.
    fixture.model.setPreview(false);
    EXPECT_TRUE(grid()->isEnabled());
    EXPECT_FALSE(content.findChild<QWidget*>("stopPreview")->isVisible());
}

} // namespace
} // namespace veluna::test
