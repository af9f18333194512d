/*
 * Pins the small value types behind the console and the menu bar: how a menu bar design is stored
 * and read back, which raw strings construct enum cases, and which screen a display window panel
 * belongs to. The tests need no controller or simulated world. Designs go through an in-memory
 * defaults store, and the panel lookup gets a fixed list of screens.
 */
#include <gtest/gtest.h>

#include "app/console/CheckPattern.h"
#include "app/console/ConsolePage.h"
#include "app/console/DisplayWindow.h"
#include "app/console/MenuBarDesign.h"
#include "core/MemoryDefaults.h"

using namespace veluna;

namespace {

using Detail = MenuBarDesign::Detail;

TEST(MenuBarDesignTest, StoredFormReadsOnlyCompleteExactValues) {
    struct Case {
        const char* stored;
        MenuBarDesign expected;
    };
    const Case cases[] = {
        {R"({"mark":"outline","detail":"count"})", {MenuMark::outline, Detail::count}},
        {R"({"mark":"outline"})", {}},                // a missing key makes it unreadable
        {R"({"mark":"pixels","detail":"Rate"})", {}}, // raw values compare exactly
        {R"({"mark":"star","detail":"rate"})", {}},
        {R"(["pixels","rate"])", {}},
        {"not json", {}},
    };
    for (const auto& c : cases) {
        // A fresh store for each case, so an unreadable value cannot be hidden by a design left
        // from the case before.
        MemoryDefaults defaults;
        defaults.set(MenuBarDesign::key, toBytes(c.stored));
        EXPECT_EQ(MenuBarDesign::load(defaults), c.expected) << c.stored;
        // Reading never repairs what is stored.
        EXPECT_EQ(defaults.data(MenuBarDesign::key), toBytes(c.stored));
    }
    MemoryDefaults empty;
    EXPECT_EQ(MenuBarDesign::load(empty), MenuBarDesign{});
    // A text value where data belongs is as unreadable as bad data.
    empty.set(MenuBarDesign::key, std::string(R"({"mark":"pixels","detail":"rate"})"));
    EXPECT_EQ(MenuBarDesign::load(empty), MenuBarDesign{});
}

TEST(MenuBarDesignTest, EveryDesignSurvivesSaveAndLoad) {
    for (auto mark : allCases<MenuMark>())
        for (auto detail : allCases<Detail>()) {
            MemoryDefaults defaults;
            MenuBarDesign design{mark, detail};
            design.save(defaults);
            EXPECT_EQ(MenuBarDesign::load(defaults), design);
        }
    MemoryDefaults defaults;
    MenuBarDesign{MenuMark::pixels, Detail::rate}.save(defaults);
    // The exact bytes are pinned, with the keys in alphabetical order although the design is built
    // mark first.
    EXPECT_EQ(toString(*defaults.data(MenuBarDesign::key)), R"({"detail":"rate","mark":"pixels"})");
}

TEST(RawValuesTest, KeysConstructCasesAndEnglishTitlesDoNot) {
    // The Chinese strings are the raw values and therefore the keys; translating one would stop it
    // from constructing its case.
    EXPECT_EQ(fromRawValue<CheckPattern>("网格"), CheckPattern::grid);
    EXPECT_EQ(fromRawValue<CheckPattern>("Grid"), std::nullopt);
    EXPECT_EQ(allCases<CheckPattern>().front(), CheckPattern::white);
    EXPECT_EQ(allCases<CheckPattern>().back(), CheckPattern::grid);
    EXPECT_EQ(allCases<CheckPattern>().size(), 9u);
    EXPECT_EQ(fromRawValue<ConsolePage>("屏幕排列"), ConsolePage::arrangement);
    EXPECT_EQ(fromRawValue<ConsolePage>("Display Modes"), std::nullopt);
    EXPECT_EQ(allCases<ConsolePage>().back(), ConsolePage::scenes);
    EXPECT_EQ(symbol(ConsolePage::scenes), "sun.horizon");
    EXPECT_EQ(menuTag(ConsolePage::check), 3);
}

// Hands back whatever the test put in the list, so a panel can be tried against screens with
// chosen numbers.
class FixedScreens final : public platform::Screens {
public:
    std::vector<platform::Screen> list;
    std::vector<platform::Screen> screens() const override { return list; }
};

TEST(PanelTest, ScreenIsTheOneShowingTheDisplay) {
    FixedScreens screens;
    // The screen without a number comes first, so a lookup that took it for a match would return
    // the wrong name.
    screens.list = {{std::nullopt, {}, {}, "no number"}, {7, {}, {}, "seven"}, {2, {}, {}, "two"}};
    DisplayWindow::Panel panel;
    panel.display.id = 2;
    EXPECT_EQ(panel.screen(screens)->localizedName, "two");
    // A display that mirrors another (virtual Veluna too) is shown by the screen it mirrors.
    panel.mirrorSource = 7;
    EXPECT_EQ(panel.screen(screens)->localizedName, "seven");
    // No screen has number 9. The result is empty and does not fall back to the panel's own
    // display 2, whose screen is still listed.
    panel.mirrorSource = 9;
    EXPECT_FALSE(panel.screen(screens));
    // A remembered powered-off display has no screen, even when its old ID has one.
    panel.mirrorSource = 0;
    panel.connected = false;
    EXPECT_FALSE(panel.screen(screens));
}

} // namespace
