/*
 * Checks the entries that quickActionCommands derives from the model: which ones it offers, in
 * what order, and what performing one does. The tests set displays, scenes and flags on the
 * fixture's shared model, then build the items, so the list reflects the model at that moment.
 * Effects are read back from the model or from `sent`, which collects the display and workspace
 * actions that performed entries send out. The last tests cover the palette's search over those
 * items and the index arithmetic behind its arrow keys.
 */
#include "app/console/QuickItem.h"

#include <gtest/gtest.h>

#include "app/PopoverFixture.h"

namespace veluna {
namespace {

std::vector<std::string> ids(const std::vector<QuickItem>& items) {
    std::vector<std::string> out;
    for (const auto& item : items)
        out.push_back(item.id);
    return out;
}

// The result refers into the passed vector, so that vector must outlive it. A missing id throws
// with the id in the message, which fails the test at the lookup instead of performing some other
// entry.
const QuickItem& find(const std::vector<QuickItem>& items, const std::string& id) {
    for (const auto& item : items)
        if (item.id == id) return item;
    throw std::runtime_error("no item " + id);
}

class QuickCommandsTest : public ::testing::Test, public test::PopoverModel {};

TEST_F(QuickCommandsTest, ASmallWorldListsEveryGroupInOrderWithUniqueIDs) {
    twoDisplays();
    LightScene evening{QUuid::createUuid(), "Evening", {{"A", "Alpha", 0.2}, {"B", "Bravo", 0.3}}};
    model.storeScenes({evening});
    model.setPreviousScene(LightScene{QUuid::createUuid(), "Before", {{"A", "Alpha", 0.5}}});
    // A scene's entry uses the bare UUID in upper case as its id, while QUuid prints lower case
    // with braces by default, so both have to be changed.
    std::string scene = evening.id.toString(QUuid::WithoutBraces).toUpper().toStdString();

    auto items = quickActionCommands(model, {});
    // "light--5" is the prefix "light-" followed by -5, the step down; "light-5" is the step up.
    // The mode entries come after these fourteen and are checked apart, by membership.
    std::vector<std::string> expected = {"page-0",   "page-1",      "page-2",  "page-3",  "page-4",
                                         "light--5", "light-5",     "undo",    scene,     "screen-A",
                                         "screen-B", "menu-design", "refresh", "settings"};
    auto all = ids(items);
    // Stops the test when the list is too short, since the iterators below advance by
    // expected.size() and must not pass the end.
    ASSERT_GE(all.size(), expected.size());
    EXPECT_EQ(std::vector(all.begin(), all.begin() + std::ptrdiff_t(expected.size())), expected);
    std::vector<std::string> modes(all.begin() + std::ptrdiff_t(expected.size()), all.end());
    // Every mode of A but the running 2560 × 1440 at 60 Hz, which its other rate still offers.
    EXPECT_EQ(modes.size(), 4u);
    EXPECT_TRUE(std::ranges::find(modes, modeCommandID(FavoriteMode::native(ModeSignature::make(
                                             2560, 1440, 2560, 1440, 59.94)))) != modes.end());
    EXPECT_TRUE(std::ranges::find(modes, modeCommandID(FavoriteMode::virtualSize({1600, 900}))) !=
                modes.end());
    // A set drops duplicates, so the sizes agree only when each id occurs once.
    std::set<std::string> unique(all.begin(), all.end());
    EXPECT_EQ(unique.size(), all.size());
    EXPECT_EQ(find(items, "light-5").detail, "Displays: 2");
    EXPECT_EQ(find(items, modes[0]).detail, "Preview Mode");
}

TEST_F(QuickCommandsTest, EntriesCloseThePaletteAndDoTheirWork) {
    twoDisplays();
    std::optional<FavoriteMode> focused;
    // The items are built once and performed further down, after the model has changed, so their
    // actions must work on the state at that later time.
    auto items = quickActionCommands(model, [&](const FavoriteMode& m) { focused = m; });

    model.setPalette(true);
    model.setPage(ConsolePage::scenes);
    // Started from the scenes page with the palette open, this one entry has to change three
    // things: close the palette, select B and turn to the display page.
    find(items, "screen-B").perform();
    EXPECT_FALSE(model.palette());
    EXPECT_EQ(model.selectedID(), "B");
    EXPECT_EQ(model.page(), ConsolePage::display);

    model.setPalette(true);
    find(items, "light-5").perform();
    // One action per display, so a step reaches both. Each carries the resulting level, 0.45 for
    // the first, and not the step of 5 named in the id.
    ASSERT_EQ(sent.actions.size(), 2u);
    EXPECT_DOUBLE_EQ(std::get<DisplayAction::Level>(sent.actions[0].second.value).value, 0.45);
    EXPECT_TRUE(model.previousScene().has_value());

    // Choosing a mode only preselects it on the Display Modes page.
    auto virtualID = modeCommandID(FavoriteMode::virtualSize({1600, 900}));
    model.setPage(ConsolePage::check);
    find(items, virtualID).perform();
    EXPECT_EQ(model.page(), ConsolePage::display);
    EXPECT_EQ(focused, FavoriteMode::virtualSize({1600, 900}));
    // Still the two actions of the brightness step: choosing a mode sent nothing to a display.
    EXPECT_EQ(sent.actions.size(), 2u);

    find(items, "refresh").perform();
    ASSERT_EQ(sent.workspace.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<WorkspaceAction::Refresh>(sent.workspace[0].value));
}

TEST_F(QuickCommandsTest, AConfirmationOrABusySelectedDisplayWithdrawsWhatCannotRun) {
    twoDisplays();
    model.setPreviousScene(LightScene{QUuid::createUuid(), "Before", {{"A", "Alpha", 0.5}}});
    // While a mode waits for confirmation, the entries that would change brightness disappear, but
    // choosing a display and refreshing stay on offer.
    model.setConfirmation(DisplayWindow::ModeConfirmation{"Alpha", 12});
    auto during = ids(quickActionCommands(model, {}));
    for (const char* gone : {"light--5", "light-5", "undo"})
        EXPECT_EQ(std::ranges::count(during, gone), 0) << gone;
    EXPECT_EQ(std::ranges::count(during, "screen-A"), 1);
    EXPECT_EQ(std::ranges::count(during, "refresh"), 1);

    // Cleared first, so that the missing mode entries below can only come from mirroring.
    model.setConfirmation(std::nullopt);
    auto panels = model.panels();
    panels[0].mirrored = true;
    model.applyIdentities(panels);
    auto mirrored = ids(quickActionCommands(model, {}));
    EXPECT_EQ(std::ranges::count_if(mirrored, [](const std::string& id) { return id.starts_with("mode-"); }),
              0);
}

TEST_F(QuickCommandsTest, BrightnessAtTheEndsOffersOnlyTheOtherStep) {
    struct Case {
        double a, b;
        std::vector<std::string> steps;
    };
    // A step is offered as long as one display can still move that way. With 0.5 and 1.0 the first
    // can go up, so both steps appear; with 1.0 and 1.0 nothing can rise. 0.05 already counts as
    // the lower end, so 0.05 and 0.03 leave only the step up.
    for (const auto& c : std::vector<Case>{
             {1.0, 1.0, {"light--5"}}, {0.05, 0.03, {"light-5"}}, {0.5, 1.0, {"light--5", "light-5"}}}) {
        auto a = test::panel("A", "Alpha"), b = test::panel("B", "Bravo");
        a.brightness = c.a;
        b.brightness = c.b;
        model.applyIdentities({a, b});
        std::vector<std::string> steps;
        // ids() returns its own copies of the strings, so the loop does not depend on the
        // temporary item list, which is gone before the first pass.
        for (const auto& id : ids(quickActionCommands(model, {})))
            if (id.starts_with("light-")) steps.push_back(id);
        EXPECT_EQ(steps, c.steps) << c.a << " " << c.b;
    }
}

TEST_F(QuickCommandsTest, TheSearchUsesTheModeMatcherOnlyForModeEntries) {
    twoDisplays();
    auto items = quickActionCommands(model, {});
    EXPECT_EQ(paletteMatches(items, "").size(), items.size());
    // "1920x1080" finds the mode through its size; "60" would find no word in other entries' texts.
    auto sizes = ids(paletteMatches(items, "1920x1080"));
    EXPECT_EQ(sizes, std::vector<std::string>{modeCommandID(
                         FavoriteMode::native(ModeSignature::make(1920, 1080, 1920, 1080, 60)))});
    // English page terms and the Chinese keyword both find the Arrangement page.
    EXPECT_EQ(ids(paletteMatches(items, "layout")), std::vector<std::string>{"page-1"});
    EXPECT_TRUE(paletteMatches(items, "zzzz").empty());
}

TEST(PaletteKeys, ArrowsWrapAroundAndDoNothingWithoutMatches) {
    // The arguments are the index, the step and the count: 2 + 1 = 3 wraps to 0, and 0 - 1 = -1
    // wraps to 2.
    EXPECT_EQ(steppedIndex(2, 1, 3), 0);
    EXPECT_EQ(steppedIndex(0, -1, 3), 2);
    EXPECT_EQ(steppedIndex(1, 1, 3), 2);
    // With no rows the index comes back unchanged, as there is nothing to wrap around.
    EXPECT_EQ(steppedIndex(0, 1, 0), 0);
}

} // namespace
} // namespace veluna
