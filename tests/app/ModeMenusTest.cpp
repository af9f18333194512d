/*
 * Checks the size, rate and favourite menus of the compact mode picker, first as plain entry lists
 * built from a panel snapshot, then as live QMenus whose entries are triggered. The view tests
 * inherit a console model whose callbacks append intents to `sent`, so positions in `sent.actions`
 * follow the order of the triggers. A changed snapshot is handed over with setPanel(), and a menu
 * is rebuilt before its entries are read. The confirmation bar's countdown fraction and its narrow
 * and wide layouts are checked at the end.
 */
#include "app/pages/ModeMenus.h"

#include <QMenu>

#include <gtest/gtest.h>

#include "app/PopoverFixture.h"
#include "app/pages/MetricText.h"
#include "app/ui/popover/CompactModePicker.h"
#include "app/ui/popover/ConfirmationBar.h"

namespace veluna {
namespace {

TEST(ModeMenus, SizesGiveSingleEntriesOrSubmenusWithTheRunningModeTickedAndDisabled) {
    auto p = test::modesPanel("A", "Alpha");
    auto entries = resolutionMenuEntries(p);
    // The fixture has four native modes and one virtual size. The two 2560 × 1440 modes differ
    // only in rate, 60 and 59.94 Hz, and share one entry, which leaves four.
    ASSERT_EQ(entries.size(), 4u);
    // 2560 × 1440: the current mode (fastest rate only) is alone, so one ticked entry.
    EXPECT_EQ(entries[0].title, "Current · 2560 \u00D7 1440 · Standard · 60 Hz");
    EXPECT_TRUE(entries[0].checked);
    EXPECT_FALSE(entries[0].enabled());
    // Then larger sizes first, each a single enabled entry.
    EXPECT_EQ(entries[1].title, "1920 \u00D7 1080 · Standard · 60 Hz");
    EXPECT_TRUE(entries[1].enabled());
    EXPECT_EQ(entries[2].title, "1600 \u00D7 900 · Virtual Veluna · 60 Hz");
    EXPECT_EQ(entries[3].title, "1280 \u00D7 720 · Native Veluna · 60 Hz");

    // The current mode and two others: a submenu led by the current one.
    p.nativeModes.push_back(test::mode(2560, 1440, 5120, 2880, 60));
    // Both additions have the current size, so 2560 × 1440 can now run in three ways: standard,
    // with 5120 × 2880 pixels, and as a virtual size.
    p.rungs.push_back(Rung{2560, 1440});
    auto grouped = resolutionMenuEntries(p);
    // A size with several modes carries no choice of its own. The choices sit in its children,
    // whose titles leave out the size.
    ASSERT_FALSE(grouped[0].choice);
    EXPECT_EQ(grouped[0].title, "Current · 2560 \u00D7 1440 · Standard · 60 Hz");
    ASSERT_EQ(grouped[0].children.size(), 3u);
    EXPECT_EQ(grouped[0].children[0].title, "Current · Standard · 60 Hz");
    EXPECT_TRUE(grouped[0].children[0].checked);
    EXPECT_EQ(grouped[0].children[1].title, "Native Veluna · 60 Hz");
    EXPECT_EQ(grouped[0].children[2].title, "Virtual Veluna · 60 Hz");

    // The panel still lists all its modes and rates; mirroring alone empties both menus.
    p.mirrored = true;
    EXPECT_TRUE(resolutionMenuEntries(p).empty());
    EXPECT_TRUE(refreshMenuEntries(p).empty());
}

TEST(ModeMenus, RatesTickOnlyTheRunningRate) {
    auto p = test::modesPanel("A", "Alpha");
    auto rates = refreshMenuEntries(p);
    ASSERT_EQ(rates.size(), 2u);
    EXPECT_FALSE(rates[0].checked); // 59.94 lies 0.06 Hz away
    EXPECT_TRUE(rates[1].checked);
    EXPECT_EQ(refreshMenuLabel(p), "60 Hz");
    // A single rate leaves nothing to choose, so the list is empty instead of holding one ticked
    // entry.
    p.refreshRates = {60};
    EXPECT_TRUE(refreshMenuEntries(p).empty());
    p.mode.reset();
    EXPECT_EQ(refreshMenuLabel(p), "Refresh rate");
}

class ModePickerView : public ::testing::Test, public test::PopoverModel {
protected:
    // Triggers the enabled entry titled `title` (searching submenus too).
    static bool trigger(QMenu* menu, const QString& plain) {
        // The menu texts are expected in the form isolateMetrics() gives them, so the plain title
        // is converted before comparing. The recursion passes `plain` on, so the conversion is
        // applied once per level and never twice to the same string.
        QString title = QString::fromStdString(isolateMetrics(plain.toStdString()));
        for (QAction* action : menu->actions()) {
            if (action->menu() && trigger(action->menu(), plain)) return true;
            if (action->text() == title && action->isEnabled()) {
                action->trigger();
                return true;
            }
        }
        // Also reached when the title exists but its entry is disabled, so a ticked running mode
        // counts as not found.
        return false;
    }
};

TEST_F(ModePickerView, EntriesSendNativeModesVirtualSizesRatesAndTheVirtualSwitches) {
    auto p = test::modesPanel("A", "Alpha");
    CompactModePicker picker(model, p);
    picker.sizes()->rebuild();
    ASSERT_TRUE(trigger(picker.sizes()->menu(), QString::fromUtf8("1920 \u00D7 1080 · Standard · 60 Hz")));
    ASSERT_TRUE(
        trigger(picker.sizes()->menu(), QString::fromUtf8("1600 \u00D7 900 · Virtual Veluna · 60 Hz")));
    picker.rates()->rebuild();
    ASSERT_TRUE(trigger(picker.rates()->menu(), "59.94 Hz"));
    // One intent per trigger, in order: native mode, virtual size, rate. std::get throws if the
    // variant holds another kind, so the lines below check the kind of each intent as well as its
    // value.
    ASSERT_EQ(sent.actions.size(), 3u);
    EXPECT_EQ(std::get<DisplayAction::Mode>(sent.actions[0].second.value).mode,
              test::mode(1920, 1080, 1920, 1080, 60));
    auto scaling = std::get<DisplayAction::Scaling>(sent.actions[1].second.value);
    EXPECT_EQ(scaling.rung, (Rung{1600, 900}));
    EXPECT_EQ(scaling.refresh, 60);
    EXPECT_DOUBLE_EQ(std::get<DisplayAction::Refresh>(sent.actions[2].second.value).rate, 59.94);

    // Under virtual Veluna the size menu also offers the restore switch and turning it off.
    p.currentRung = Rung{1600, 900};
    p.mode = test::mode(1600, 900, 3200, 1800, 60);
    // Off in the snapshot, so triggering the switch must ask for on.
    p.restoreVirtualHiDPIOnLaunch = false;
    picker.setPanel(p);
    picker.sizes()->rebuild();
    ASSERT_TRUE(trigger(picker.sizes()->menu(), "Restore virtual Veluna at startup"));
    ASSERT_TRUE(trigger(picker.sizes()->menu(), "Turn Off Virtual Veluna"));
    // The recorder is not cleared between the halves: three intents from before plus these two.
    ASSERT_EQ(sent.actions.size(), 5u);
    EXPECT_TRUE(std::get<DisplayAction::RestoreVirtualHiDPIOnLaunch>(sent.actions[3].second.value).on);
    EXPECT_TRUE(std::holds_alternative<DisplayAction::ToggleVeluna>(sent.actions[4].second.value));
}

TEST_F(ModePickerView, WithoutFavouritesTheMenuOpensTheConsoleOnDisplayModes) {
    auto p = test::modesPanel("A", "Alpha");
    // Starts on another page, so that finding the display page afterwards proves the entry changed
    // it.
    model.setPage(ConsolePage::scenes);
    CompactModePicker picker(model, p);
    picker.rebuildFavorites();
    ASSERT_TRUE(trigger(picker.favorites()->menu(), "Add Favorites in Console…"));
    EXPECT_EQ(model.page(), ConsolePage::display);
    ASSERT_EQ(sent.workspace.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<WorkspaceAction::Show>(sent.workspace[0].value));

    // A favourite that is running is ticked and disabled.
    p.favorites = {FavoriteMode::native(ModeSignature::from(*p.mode))};
    picker.setPanel(p);
    picker.rebuildFavorites();
    auto actions = picker.favorites()->menu()->actions();
    // The favourite is the single action: the entry that leads to the console is gone once there
    // is a favourite.
    ASSERT_EQ(actions.size(), 1);
    EXPECT_FALSE(actions[0]->isEnabled());

    // A pending change disables the menus but leaves the picker in place, while mirroring hides it
    // altogether.
    p.pending = true;
    picker.setPanel(p);
    EXPECT_FALSE(picker.sizes()->isEnabled());
    EXPECT_FALSE(picker.favorites()->isEnabled());
    p.mirrored = true;
    picker.setPanel(p);
    EXPECT_TRUE(picker.isHidden());
}

TEST(ConfirmationRing, TheRingShrinksWithTheSecondsLeft) {
    // Fifteen seconds is the full ring, so 5 gives 5/15 = 1/3, and a negative remainder is held at
    // 0.
    EXPECT_DOUBLE_EQ(countdownFraction(15), 1.0);
    EXPECT_DOUBLE_EQ(countdownFraction(5), 1.0 / 3);
    EXPECT_DOUBLE_EQ(countdownFraction(-1), 0.0);
}

TEST_F(ModePickerView, TheBarStacksInANarrowPopoverAndKeepsOneRowWhenWide) {
    ConfirmationBar bar(model, true);
    bar.setConfirmation({"Alpha", 15});
    // With this attribute show() does its usual work without a window appearing on screen. The bar
    // has to count as shown because a hidden widget gets its resize event only later, and wide()
    // is read right after each resize.
    bar.setAttribute(Qt::WA_DontShowOnScreen);
    bar.show();
    bar.resize(330, 120);
    EXPECT_FALSE(bar.wide());
    bar.resize(900, 60);
    EXPECT_TRUE(bar.wide());
}

} // namespace
} // namespace veluna
