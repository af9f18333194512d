// The popover and the console on the application's own default world: every display has a tile, and
// a size chosen in the selected display's menu, or applied from the console, changes the display and
// waits for Keep or Revert, in the popover and in the console.
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "app/ui/DisplayWindowController.h"
#include "app/ui/console/ConsoleContent.h"
#include "app/ui/popover/CompactDashboard.h"
#include "app/ui/popover/CompactModePicker.h"
#include "app/ui/popover/ConfirmationBar.h"
#include "support/ApplicationRig.h"

namespace veluna {
namespace {

// The first enabled entry for a native mode, submenus included.
QAction* nativeEntry(QMenu* menu) {
    // Walks the menu in order and goes into a submenu before looking at the entries after it.
    for (QAction* action : menu->actions()) {
        if (action->menu()) {
            if (QAction* found = nativeEntry(action->menu())) return found;
            // An entry that opens a submenu is no choice itself, so a submenu without a match is
            // passed over.
            continue;
        }
        // The running mode's entry is disabled, so whatever is found here is a real change.
        // Virtual sizes are told apart by their text.
        if (action->isEnabled() && !action->text().contains("Virtual") && !action->isSeparator())
            return action;
    }
    return nullptr;
}

// An external display with more than one size.
std::string externalWithSizes(const DisplaySelection& model) {
    std::string uuid;
    // The loop does not stop at a match, so the last fitting display wins. An empty string means
    // there is none, which the callers assert against.
    for (const auto& panel : model.panels())
        if (!panel.builtIn && panel.connected && panel.nativeModes.size() > 1) uuid = panel.display.uuid;
    return uuid;
}

// The first native size in the menu of the display's tile, read afresh.
QAction* popoverSizeEntry(CompactDashboard* dashboard, const std::string& uuid) {
    auto* tile = dashboard->findChild<QWidget*>(QString::fromStdString("tile-" + uuid));
    // The search starts at the tile rather than the dashboard, because the pickers share one
    // object name and only the tile's name carries the uuid.
    auto* picker = tile ? tile->findChild<CompactModePicker*>("compactModePicker") : nullptr;
    if (!picker) return nullptr;
    picker->sizes()->rebuild();
    return nativeEntry(picker->sizes()->menu());
}

TEST(PopoverWorld, EveryDisplayHasATileAndAChosenSizeIsKeptFromTheBar) {
    test::ApplicationRig rig;
    rig.launch();
    auto& console = rig.application->console();
    auto& model = console.model();
    auto* dashboard = static_cast<CompactDashboard*>(console.popover()->findChild<QWidget*>("compact"));
    ASSERT_TRUE(dashboard);
    ASSERT_GE(model.panels().size(), 2u);
    for (const auto& panel : model.panels())
        EXPECT_TRUE(dashboard->tileButton(panel.display.uuid)) << panel.name;

    std::string uuid = externalWithSizes(model);
    ASSERT_FALSE(uuid.empty());
    QTest::mouseClick(dashboard->tileButton(uuid), Qt::LeftButton);
    ASSERT_TRUE(dashboard->tileExpanded(uuid));
    // Relies on the click having selected the display as well as opened its tile, since the test
    // never sets the selection itself.
    auto before = model.selected()->mode;

    QAction* entry = popoverSizeEntry(dashboard, uuid);
    ASSERT_TRUE(entry);
    entry->trigger();
    rig.settle();
    ASSERT_TRUE(model.confirmation());
    auto* keep = dashboard->findChild<QPushButton*>("keep");
    // isHidden() looks at the button's own state, so the check does not need the popover to be on
    // screen.
    ASSERT_TRUE(keep && !keep->isHidden());
    keep->click();
    rig.settle();
    EXPECT_FALSE(model.confirmation());
    // The mode had already changed while the bar was waiting; Keep ends the wait and must leave
    // the new mode in place.
    EXPECT_NE(model.selected()->mode, before);
}

enum class Via { consoleApply, popoverMenu };
enum class Answer { keep, revert, escape };

// `name` becomes the last part of the test's name through the generator at the end, so it must be
// unique and hold no spaces or punctuation.
struct Case {
    const char* name;
    Via via;
    Answer answer;
};

class ConsoleConfirmation : public ::testing::TestWithParam<Case> {};

TEST_P(ConsoleConfirmation, AChangedModeIsKeptOrRevertedFromTheConsole) {
    const auto c = GetParam();
    test::ApplicationRig rig;
    rig.launch();
    auto& console = rig.application->console();
    auto& model = console.model();
    // An external display with more than one size, shown in the console.
    std::string uuid = externalWithSizes(model);
    ASSERT_FALSE(uuid.empty());
    model.setSelectedID(uuid);
    auto before = model.selected()->mode;

    if (c.via == Via::consoleApply) {
        console.show();
        // Takes the first choice that is neither virtual nor running; the test of `other` keeps
        // that one while the loops run on.
        std::optional<ModeChoice> other;
        for (const auto& group : model.selected()->resolutionGroups(false, false))
            for (const auto& choice : group.modes)
                if (!other && choice.scaling != ModeChoice::Scaling::virtualHiDPI &&
                    !model.selected()->isCurrent(choice))
                    other = choice;
        ASSERT_TRUE(other);
        console.content()->choose(other->id);
        auto* apply =
            console.content()->findChild<QWidget*>("selectionBar")->findChild<QPushButton*>("apply");
        ASSERT_TRUE(apply && apply->isVisibleTo(console.window()) && apply->isEnabled());
        apply->click();
    } else {
        // This branch never calls console.show(), so the visibility check further down proves that
        // a change made in the popover brings the console up by itself.
        auto* dashboard = console.popover()->findChild<CompactDashboard*>("compact");
        ASSERT_TRUE(dashboard);
        QAction* entry = popoverSizeEntry(dashboard, uuid);
        ASSERT_TRUE(entry);
        entry->trigger();
    }
    rig.settle();

    // The console is in front with the bar in place of the selection bar, its answers enabled.
    ASSERT_TRUE(model.confirmation());
    // Read before the answer is given, because a kept mode is compared with it at the end.
    auto changed = model.selected()->mode;
    EXPECT_NE(changed, before);
    QWidget* window = console.window();
    EXPECT_TRUE(window->isVisible());
    // The pointer is kept past the answer, to check that the same bar has gone from view.
    auto* bar = console.content()->confirmationBar();
    ASSERT_TRUE(bar->isVisibleTo(window));
    EXPECT_FALSE(console.content()->findChild<QWidget*>("selectionBar")->isVisibleTo(window));
    auto* keep = bar->findChild<QPushButton*>("keep");
    auto* revert = bar->findChild<QPushButton*>("revert");
    ASSERT_TRUE(keep->isEnabled() && revert->isEnabled());

    switch (c.answer) {
    case Answer::keep:
        keep->click();
        break;
    case Answer::revert:
        revert->click();
        break;
    case Answer::escape:
        // Escape has no button of its own, so the window must be active to take the key. It is
        // sent to the Keep button, and even there it has to revert.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::keyClick(keep, Qt::Key_Escape);
        break;
    }
    rig.settle();
    EXPECT_FALSE(model.confirmation());
    EXPECT_FALSE(bar->isVisibleTo(window));
    // Keep expects the changed mode; Revert and Escape both expect the one from before.
    EXPECT_EQ(model.selected()->mode, c.answer == Answer::keep ? changed : before);
}

// Four of the six combinations run: Keep from both starting points, Escape after the console's
// Apply, and Revert after the popover's menu.
INSTANTIATE_TEST_SUITE_P(Answers, ConsoleConfirmation,
                         ::testing::Values(Case{"ConsoleKeep", Via::consoleApply, Answer::keep},
                                           Case{"ConsoleEscape", Via::consoleApply, Answer::escape},
                                           Case{"PopoverKeep", Via::popoverMenu, Answer::keep},
                                           Case{"PopoverRevert", Via::popoverMenu, Answer::revert}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace veluna
