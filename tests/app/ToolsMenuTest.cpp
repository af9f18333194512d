/*
 * Checks the tools menu that a DisplaySelection builds from displays, selection and system state,
 * and the conversion of such entries to a QMenu. Tests put state in through the model's setters,
 * read tools(), look entries up by visible title and run them. Running an entry reaches one of the
 * fixture's two callbacks, which append to `actions` or `workspace`, and the tests read the
 * outcome there. Those vectors keep growing within a test, so they are cleared before a run whose
 * effect is counted from zero. A tree from tools() is a snapshot: it is read again after a setter,
 * and pointers into it last only as long as it does.
 */
#include <QMenu>

#include <gtest/gtest.h>

#include "app/Panels.h"
#include "app/console/DisplaySelection.h"
#include "app/ui/console/WorkspaceMenu.h"
#include "core/MemoryDefaults.h"
#include "engine/model/AppLanguage.h"

namespace veluna {
namespace {

using test::panel;
using Entry = WorkspaceMenuEntry;

// Searches depth first in menu order and returns the first match, so an earlier entry hides a
// later one with the same title. A submenu's own title is tried before its children, and
// separators match neither branch. The result points into `entries`, which must outlive it.
const Entry* find(const std::vector<Entry>& entries, const std::string& title) {
    for (const auto& entry : entries) {
        if (auto* c = std::get_if<Entry::Command>(&entry.value); c && c->title == title) return &entry;
        if (auto* s = std::get_if<Entry::Submenu>(&entry.value)) {
            if (s->title == title) return &entry;
            if (auto* inner = find(s->children, title)) return inner;
        }
    }
    return nullptr;
}
// Null means either that no entry has the title or that the first one found is a submenu.
const Entry::Command* command(const std::vector<Entry>& entries, const std::string& title) {
    auto* entry = find(entries, title);
    return entry ? std::get_if<Entry::Command>(&entry->value) : nullptr;
}
// A missing title and a command's title both give the empty list. It is static so that the
// returned reference stays valid; otherwise the reference points into `entries`.
const std::vector<Entry>& children(const std::vector<Entry>& entries, const std::string& title) {
    static const std::vector<Entry> none;
    auto* entry = find(entries, title);
    auto* s = entry ? std::get_if<Entry::Submenu>(&entry->value) : nullptr;
    return s ? s->children : none;
}

class ToolsMenuTest : public ::testing::Test {
protected:
    // Entries are found by their visible English titles, so the language is fixed before each
    // test.
    void SetUp() override { AppLanguage::shared().select("en-US"); }
    void TearDown() override { AppLanguage::shared().select(""); }

    MemoryDefaults defaults;
    // The string is the uuid of the display the action was sent to.
    std::vector<std::pair<std::string, DisplayAction>> actions;
    std::vector<WorkspaceAction> workspace;
    // Declared last because it takes `defaults` and its callbacks write to the two vectors: these
    // are built before it and destroyed after it.
    DisplaySelection model{
        defaults,
        [this](const PhysicalDisplay& d, const DisplayAction& a) { actions.emplace_back(d.uuid, a); },
        [this](const WorkspaceAction& a) { workspace.push_back(a); }};
};

TEST_F(ToolsMenuTest, EntriesFollowTheSelectionAndTheConfirmation) {
    struct Case {
        const char* name;
        // These four are the inputs; the three below are what the menu should then show.
        bool select, connected, virtualOn, confirming;
        bool grayscale, colorSettings, menuStyle;
    };
    // Grayscale needs a selected display that is on, and the color settings need only a selection.
    // The menu bar style depends on the confirmation alone.
    const Case cases[] = {
        {"no selection", false, true, false, false, false, false, true},
        {"connected display", true, true, false, false, true, true, true},
        {"display that is off", true, false, false, false, false, true, true},
        {"virtual Veluna on", true, true, true, false, true, true, true},
        {"confirmation pending", true, true, false, true, true, true, false},
    };
    // One model serves all the cases, so each round sets displays, selection and confirmation
    // again to replace what the last one left.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = panel("A", "Studio");
        p.connected = c.connected;
        if (!c.connected) p.mode.reset();
        if (c.virtualOn) {
            // The current size equals the first favorite, so that one should be ticked, while 1280
            // × 720 stays selectable. The 60 appears in both titles.
            p.currentRung = Rung{1920, 1080};
            p.virtualRefreshRate = 60;
            p.rungs = {Rung{1920, 1080}, Rung{1280, 720}};
            p.favorites = {FavoriteMode::virtualSize({1920, 1080}), FavoriteMode::virtualSize({1280, 720})};
        }
        model.applyIdentities({p});
        model.setSelectedID(c.select ? "A" : "");
        model.setConfirmation(c.confirming ? std::optional(DisplayWindow::ModeConfirmation{"Studio", 12})
                                           : std::nullopt);
        auto tools = model.tools();
        auto* grayscale = command(tools, "Grayscale Preview");
        EXPECT_EQ(grayscale != nullptr, c.grayscale);
        auto* colorSettings = command(tools, "True Tone and Night Shift…");
        EXPECT_EQ(colorSettings != nullptr, c.colorSettings);
        if (colorSettings) {
            // The same settings pane, through the display's own action only while it is on: the
            // dispatch drops that action for a display that is off.
            actions.clear();
            workspace.clear();
            colorSettings->run();
            // Exactly one of the two callbacks must fire. These are assertions because the next
            // check indexes element 0 of the vector that was filled.
            ASSERT_EQ(actions.size(), c.connected ? 1u : 0u);
            ASSERT_EQ(workspace.size(), c.connected ? 0u : 1u);
            EXPECT_TRUE(c.connected
                            ? std::holds_alternative<DisplayAction::DisplaySettings>(actions[0].second.value)
                            : std::holds_alternative<WorkspaceAction::DisplaySettings>(workspace[0].value));
        }
        ASSERT_TRUE(command(tools, "Menu Bar Style…"));
        // The entry stays in the menu during a confirmation and is only disabled, unlike the two
        // above, which disappear.
        EXPECT_EQ(command(tools, "Menu Bar Style…")->enabled, c.menuStyle);
        // The current virtual size is ticked and cannot be chosen; another size is a plain entry.
        auto* current = command(tools, "1920 × 1080 · Virtual Veluna · 60 Hz");
        auto* other = command(tools, "1280 × 720 · Virtual Veluna · 60 Hz");
        EXPECT_EQ(current != nullptr, c.virtualOn);
        if (current) {
            EXPECT_EQ(current->checked, std::optional(true));
            EXPECT_FALSE(current->enabled);
            ASSERT_TRUE(other);
            // No value means an entry without a tick state, which differs from false, an unticked
            // toggle.
            EXPECT_EQ(other->checked, std::nullopt);
            EXPECT_TRUE(other->enabled);
        }
        if (grayscale) {
            // For a display that is on, the settings entry run above has already left one action
            // here, which would make the count 2.
            actions.clear();
            grayscale->run();
            ASSERT_EQ(actions.size(), 1u);
            EXPECT_EQ(actions[0].first, "A");
            EXPECT_TRUE(std::holds_alternative<DisplayAction::Preview>(actions[0].second.value));
        }
    }
}

TEST_F(ToolsMenuTest, SubmenusHoldWhatIsKnown) {
    model.applyIdentities({panel("A", "Studio")});
    // Flattens one menu level to text: a ticked command gets a mark, and whatever is not a command
    // becomes a dash.
    auto titles = [](const std::vector<Entry>& entries) {
        std::vector<std::string> out;
        for (const auto& e : entries)
            if (auto* c = std::get_if<Entry::Command>(&e.value))
                out.push_back(c->title + (c->checked == std::optional(true) ? " ✓" : ""));
            else
                out.push_back("—");
        return out;
    };
    // Nothing known: only the settings entries, without a leading separator.
    auto tools = model.tools();
    EXPECT_EQ(titles(children(tools, "System Colors")),
              std::vector<std::string>{"Light and Dark Appearance…"});
    EXPECT_EQ(titles(children(tools, "System Volume")), std::vector<std::string>{"Open Sound Settings"});
    EXPECT_EQ(titles(children(tools, "Favorite Modes")), std::vector<std::string>{"Manage Favorites…"});
    EXPECT_EQ(titles(children(tools, "Lighting Scenes")),
              std::vector<std::string>{"Manage Lighting Scenes…"});
    EXPECT_EQ(command(tools, "Stop Preview or Streaming"), nullptr);

    // True Tone comes first here but second in the menu, so the order does not follow this list.
    // Once colors are known, a separator sets the settings entry apart.
    model.setColors({{SystemColor::trueTone, true}, {SystemColor::appearance, false}});
    // Slightly off a quarter, yet 25% is ticked. The 0.3 further down ticks nothing although 25%
    // is its nearest step, so being nearest is not enough.
    model.setVolume(0.253);
    model.setPreview(true);
    tools = model.tools();
    EXPECT_EQ(titles(children(tools, "System Colors")),
              (std::vector<std::string>{"Dark Mode", "True Tone ✓", "—", "Light and Dark Appearance…"}));
    EXPECT_EQ(titles(children(tools, "System Volume")),
              (std::vector<std::string>{"0%", "25% ✓", "50%", "75%", "100%", "Open Sound Settings"}));
    EXPECT_FALSE(command(tools, "Grayscale Preview"));
    ASSERT_TRUE(command(tools, "Stop Preview or Streaming"));
    model.setVolume(0.3);
    // The tree is a temporary, which is fine here because the titles are copied out before it is
    // destroyed.
    for (const auto& title : titles(children(model.tools(), "System Volume")))
        EXPECT_EQ(title.find("✓"), std::string::npos) << title;

    // A toggle sends its command, ticked or not; turning Dark Mode on sends "on".
    workspace.clear();
    command(tools, "Dark Mode")->run();
    ASSERT_EQ(workspace.size(), 1u);
    auto* set = std::get_if<WorkspaceAction::SetSystemColor>(&workspace[0].value);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->color, SystemColor::appearance);
    EXPECT_TRUE(set->on);

    model.setCreating(true);
    auto tree = model.tools(); // built anew on every read: kept while an entry of it is looked at
    auto* sizes = std::get_if<Entry::Submenu>(&find(tree, "New Virtual Display")->value);
    // While a display is being created the submenu stays in the tree but cannot be opened.
    EXPECT_FALSE(sizes->enabled);
}

// The favorite belongs to A while B is selected. Running it must address A and also move the
// selection there.
TEST_F(ToolsMenuTest, AFavouriteActsOnTheNewestSnapshotOnly) {
    auto p = panel("A", "Studio");
    p.rungs = {Rung{1920, 1080}};
    p.virtualRefreshRate = 60;
    p.favorites = {FavoriteMode::virtualSize({1920, 1080})};
    model.applyIdentities({p, panel("B", "Other")});
    model.setSelectedID("B");
    auto tools = model.tools();
    auto* favourite = command(tools, "1920 × 1080 · Virtual Veluna · 60 Hz");
    ASSERT_TRUE(favourite);
    favourite->run();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].first, "A");
    EXPECT_EQ(model.selectedID(), "A");
    // The display turned busy after the menu was built: nothing is sent.
    p.pending = true;
    // `favourite` still points into the old `tools` tree, so its command must consult the model's
    // present state, not the panel it was built from. The count stays at 1.
    model.applyIdentities({p});
    favourite->run();
    EXPECT_EQ(actions.size(), 1u);
}

TEST_F(ToolsMenuTest, TheNativeMenuKeepsEachEntrysStateAndRunsItOnce) {
    int runs = 0;
    // In a command the third value is whether it is enabled and the fourth its tick state. The
    // first entry is therefore an enabled, unticked toggle, and "A & B" is disabled with no tick
    // state.
    std::vector<Entry> entries{
        {Entry::Command{"Open at Login", std::nullopt, true, false, [&] { ++runs; }}},
        {Entry::Separator{}},
        {Entry::Submenu{
            "Sizes", {{Entry::Command{"A & B", "star", false, std::nullopt, [] {}}}}, "globe", false}},
    };
    QMenu menu;
    fillMenu(&menu, entries);
    auto items = menu.actions();
    ASSERT_EQ(items.size(), 3);
    // A tick state of false must still make the item checkable; only a missing one leaves it
    // plain.
    EXPECT_TRUE(items[0]->isCheckable());
    EXPECT_FALSE(items[0]->isChecked());
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_FALSE(items[2]->isEnabled());
    ASSERT_TRUE(items[2]->menu());
    auto* inner = items[2]->menu()->actions().at(0);
    // Qt reads a single ampersand in a menu text as a shortcut marker, so it is doubled to be
    // shown as a character.
    EXPECT_EQ(inner->text(), "A && B");
    EXPECT_FALSE(inner->isEnabled());
    items[0]->trigger();
    // A handler connected twice would give 2 here.
    EXPECT_EQ(runs, 1);
}

} // namespace
} // namespace veluna
