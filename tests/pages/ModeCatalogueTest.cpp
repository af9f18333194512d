// The Display Modes page's catalogue as values: which groups, rows, counts and empty states a
// snapshot and the page's state give, the looks of a row, the variants panel and the scale strip.
#include <cmath>

#include <gtest/gtest.h>

#include "app/pages/ModeCatalogue.h"
#include "core/MemoryDefaults.h"
#include "engine/model/AppLanguage.h"
#include "pages/PageModes.h"

using namespace veluna;

namespace {

using test::mode;

// A 2560 × 1440 monitor running its native size at 60 Hz: two rates of that size, a 2× and a
// standard 1920 × 1080, a 2× 1280 × 720, and `rungs` virtual sizes at 60 Hz.
DisplayWindow::Panel studio(std::vector<Rung> rungs = {
                                {1600, 900}, {1920, 1080}, {2048, 1152}, {2240, 1260}}) {
    DisplayWindow::Panel p;
    p.display.uuid = "A";
    p.name = "Studio";
    // Tests pick these modes by index: 0 is the running one and 3 the standard 1920 × 1080, so new
    // modes belong at the end. The numbers are an id, the interface size, the rendered width and
    // the rate; 3840 over 1920 makes a 2× mode.
    p.nativeModes = {mode(1, 2560, 1440, 2560, 60), mode(2, 2560, 1440, 2560, 144),
                     mode(3, 1920, 1080, 3840, 60), mode(4, 1920, 1080, 1920, 60),
                     mode(5, 1280, 720, 2560, 60)};
    // Copied from the list, so the list has to be filled first. With the default rungs there are
    // six sizes: three native ones and four virtual ones, of which 1920 × 1080 joins a native
    // group.
    p.mode = p.nativeModes[0];
    p.refreshRates = {60, 144};
    p.rungs = std::move(rungs);
    // Gives the virtual sizes a rate to be found by: the search for "60 hz" below keeps all six
    // sizes because of it.
    p.virtualRefreshRate = 60;
    return p;
}

// Favourites and the page's pending choice are both held as this id, so a test can put the same
// value in either place.
FavoriteMode nativeID(const platform::DisplayMode& m) {
    return ModeChoice::native(m).id;
}

// For tests that compare heading titles, which are translated. The language is shared by the
// process, so it is selected anew for each test; the plain tests further down compare no
// translated text.
class English : public ::testing::Test {
protected:
    void SetUp() override { AppLanguage::shared().select("en-US"); }
    void TearDown() override { AppLanguage::shared().select(""); }
};

// What a catalogue shows, in short.
struct Shape {
    // The cases fill these members by position, so their order here is also the order of the
    // numbers in the table; moving one silently changes what two counts of the same type mean.
    std::size_t groups = 0, rows = 0;
    // The badge counts what matches and not what is listed: eight sizes cut to seven rows give a
    // badge of 8 and 1 more.
    int badge = 0, more = 0;
    bool collapse = false;
    ModeCatalogue::Empty empty = ModeCatalogue::Empty::none;
    bool strip = false;
    std::size_t favourites = 0;
    std::string heading; // empty: no heading row
    bool operator==(const Shape&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Shape.
// Without it a failed case would print raw bytes instead of the counts.
void PrintTo(const Shape& s, std::ostream* os) {
    *os << "groups " << s.groups << ", rows " << s.rows << ", badge " << s.badge << ", more " << s.more
        << (s.collapse ? ", collapse" : "") << ", empty " << int(s.empty) << (s.strip ? ", strip" : "")
        << ", favourites " << s.favourites << ", heading '" << s.heading << "'";
}

Shape shape(const ModeCatalogue& c) {
    return {c.groups.size(),
            c.rows.size(),
            c.badge,
            c.moreCount,
            c.collapseButton,
            c.empty,
            c.showStrip,
            c.favouriteChoices.size(),
            c.headingTitle.value_or("")};
}

using Catalogue = English;

TEST_F(Catalogue, FilterSearchCapAndEmptyStates) {
    using E = ModeCatalogue::Empty;
    const auto plain = studio();
    auto favourites = studio();
    favourites.favorites = {nativeID(plain.nativeModes[0]), nativeID(plain.nativeModes[1])}; // one size
    // Six rungs, but 1920 × 1080 is already a native size, so five new sizes join the three native
    // ones: eight, one above the seven rows shown at first.
    auto eight = studio({{1600, 900}, {1824, 1026}, {1920, 1080}, {2048, 1152}, {2112, 1188}, {2240, 1260}});
    auto oneRate = studio({});
    oneRate.refreshRates = {60};
    // The braces copy the mode before the list is replaced, so reading from the list being
    // assigned is fine.
    oneRate.nativeModes = {oneRate.nativeModes[0]};
    oneRate.mode = oneRate.nativeModes[0];

    auto with = [](auto edit) {
        ModeBrowserState state;
        edit(state);
        return state;
    };
    const auto all = ModeBrowserState{};
    const auto favouritesFilter = with([](auto& s) { s.filter = ModeFilter::favorites; });
    // The filter counts follow from the modes. Standard keeps 2560 × 1440 and 1920 × 1080, so 2.
    // Veluna drops only 2560 × 1440, which has no scaled mode, so 5. Under the favourites filter
    // each choice is a row of its own: one group, two rows.
    struct Case {
        const char* name;
        DisplayWindow::Panel panel;
        ModeBrowserState state;
        Shape shape;
    };
    // The strip and the favourites row belong to the unfiltered, unsearched list, and the heading
    // follows the strip: "Interface scaling" with it, otherwise "Refresh rate", or none when there
    // is nothing to choose. An empty list tells a search without a match from having no
    // favourites.
    const Case cases[] = {
        {"every size, strip and heading",
         plain,
         all,
         {6, 6, 6, 0, false, E::none, true, 0, "Interface scaling"}},
        {"favourites row", favourites, all, {6, 6, 6, 0, false, E::none, true, 2, "Interface scaling"}},
        {"no favourites stored",
         plain,
         favouritesFilter,
         {0, 0, 0, 0, false, E::favorites, false, 0, "Refresh rate"}},
        {"two favourites of one size: the badge counts choices, the rows are the choices",
         favourites,
         favouritesFilter,
         {1, 2, 2, 0, false, E::none, false, 0, "Refresh rate"}},
        {"a search no mode matches, under the favourites filter",
         favourites,
         with([](auto& s) { s.filter = ModeFilter::favorites, s.search = "800 x 600"; }),
         {0, 0, 0, 0, false, E::noMatch, false, 0, "Refresh rate"}},
        {"60 hz hides the strip and the favourites row",
         favourites,
         with([](auto& s) { s.search = "60 hz"; }),
         {6, 6, 6, 0, false, E::none, false, 0, "Refresh rate"}},
        {"standard filter",
         plain,
         with([](auto& s) { s.filter = ModeFilter::standard; }),
         {2, 2, 2, 0, false, E::none, false, 0, "Refresh rate"}},
        {"Veluna filter",
         plain,
         with([](auto& s) { s.filter = ModeFilter::high; }),
         {5, 5, 5, 0, false, E::none, false, 0, "Refresh rate"}},
        {"eight sizes: seven rows and one more",
         eight,
         all,
         {8, 7, 8, 1, false, E::none, true, 0, "Interface scaling"}},
        {"eight sizes in compact rows",
         eight,
         with([](auto& s) { s.compactRows = true; }),
         {8, 8, 8, 0, false, E::none, true, 0, "Interface scaling"}},
        {"eight sizes, list expanded",
         eight,
         with([](auto& s) { s.expandedList = true; }),
         {8, 8, 8, 0, true, E::none, true, 0, "Interface scaling"}},
        {"one rate and one size: no heading", oneRate, all, {1, 1, 1, 0, false, E::none, false, 0, ""}},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(shape(buildCatalogue(t.panel, t.state)), t.shape);
    }

    // The search keeps only the matching choices of a group.
    auto searched = buildCatalogue(plain, with([](auto& s) { s.search = "60 hz"; }));
    // The first group is 2560 × 1440 with 60 and 144 Hz. The search drops 144 Hz, and the group
    // stays current because the running mode is the one left.
    EXPECT_EQ(searched.groups[0].modes.size(), 1u);
    EXPECT_TRUE(searched.groups[0].current);
    // A mirrored display has the note and nothing else.
    auto mirrored = plain;
    // The panel keeps its modes, so the empty groups come from this flag alone.
    mirrored.mirrored = true;
    auto note = buildCatalogue(mirrored, all);
    EXPECT_TRUE(note.mirrored);
    EXPECT_TRUE(note.groups.empty());
    EXPECT_FALSE(note.headingTitle);
}

TEST_F(Catalogue, TheStripThePendingChoiceAndTheRefreshMenu) {
    const auto p = studio();
    ModeBrowserState state;
    auto c = buildCatalogue(p, state);
    ASSERT_TRUE(c.showStrip);
    // Smallest to largest, the current size drawn as chosen.
    ASSERT_GE(c.stripChoices.size(), 2u);
    // The running size is also the largest, so it is at the end of the strip.
    EXPECT_EQ(c.stripChoices.back().size, (Rung{2560, 1440}));
    EXPECT_EQ(c.stripActive, (Rung{2560, 1440}));
    EXPECT_TRUE(p.isCurrent(c.stripChoices.back()));
    EXPECT_TRUE(c.headingRateCaption);
    EXPECT_FALSE(c.refreshDisabled);

    // A pending 1920 × 1080 standard: the strip stands on it, its row shows it, the menu waits.
    const auto standard1080 = ModeChoice::native(p.nativeModes[3]);
    state.selected = standard1080.id;
    // The catalogue is a value built from the panel and the state: a change to the state shows
    // only after building it again.
    c = buildCatalogue(p, state);
    ASSERT_TRUE(c.selectedChoice);
    EXPECT_EQ(c.stripActive, (Rung{1920, 1080}));
    EXPECT_TRUE(c.refreshDisabled);
    // The row is looked up by size because its choice is what changes: a row stands for one mode
    // of its group, and a pending mode of that size takes that place.
    auto row = std::ranges::find_if(c.rows, [](const auto& r) { return r.choice.size == Rung{1920, 1080}; });
    ASSERT_NE(row, c.rows.end());
    EXPECT_EQ(row->choice.id, standard1080.id);
    EXPECT_TRUE(row->flags.pending);
    EXPECT_EQ(row->variants.size(), 3u); // 2×, virtual, standard

    // The current mode chosen again leaves the menu enabled; a choice no shown mode carries is none.
    state.selected = nativeID(p.nativeModes[0]);
    EXPECT_FALSE(buildCatalogue(p, state).refreshDisabled);
    state.selected = standard1080.id;
    state.filter = ModeFilter::high;
    // The id is still in the state, but the Veluna filter hides the standard mode it names, so the
    // catalogue has no choice to offer for it.
    EXPECT_FALSE(buildCatalogue(p, state).selectedChoice);

    // An expanded size opens its panel below its row, only with two modes or more.
    state = {};
    state.expandedSize = Rung{1920, 1080};
    c = buildCatalogue(p, state);
    for (const auto& r : c.rows)
        EXPECT_EQ(r.variantsPanel, r.choice.size == (Rung{1920, 1080})) << r.choice.size.label();
    // 1600 × 900 has only its virtual mode, so there is nothing to pick between and no panel opens
    // although the size is marked expanded.
    state.expandedSize = Rung{1600, 900};
    for (const auto& r : buildCatalogue(p, state).rows)
        EXPECT_FALSE(r.variantsPanel);
}

TEST(ModeBrowserStateTest, ANewSearchOrFilterResetsTheListAndTheChoice) {
    ModeBrowserState s;
    // Sets the three fields a new search or filter has to clear. The setters report whether the
    // value changed, and setting the value already held returns false and leaves these fields
    // alone.
    auto dirty = [&] {
        s.expandedSize = Rung{1920, 1080};
        s.expandedList = true;
        s.selected = FavoriteMode::virtualSize({1920, 1080});
    };
    auto clean = [&] { return !s.expandedSize && !s.expandedList && !s.selected; };
    dirty();
    EXPECT_FALSE(s.setSearch(""));
    EXPECT_FALSE(clean());
    EXPECT_TRUE(s.setSearch("60"));
    EXPECT_TRUE(clean());
    dirty();
    EXPECT_FALSE(s.setFilter(ModeFilter::all));
    EXPECT_TRUE(s.setFilter(ModeFilter::standard));
    EXPECT_TRUE(clean());
    dirty();
    // Opening the favourites also empties the search, so that an old one does not hide them.
    s.openFavorites();
    EXPECT_TRUE(clean());
    EXPECT_EQ(s.filter, ModeFilter::favorites);
    EXPECT_EQ(s.search, "");
    s.showAll();
    EXPECT_EQ(s.filter, ModeFilter::all);
    s.toggleExpanded({1920, 1080});
    // One size is open at a time: another size replaces the first, and the same size again closes
    // it.
    s.toggleExpanded({1280, 720});
    EXPECT_EQ(s.expandedSize, (Rung{1280, 720}));
    s.toggleExpanded({1280, 720});
    EXPECT_FALSE(s.expandedSize);

    // Raw names match exactly: another case or a trailing space gives no filter instead of a near
    // guess.
    EXPECT_EQ(modeFilterFromRaw("收藏"), ModeFilter::favorites);
    EXPECT_EQ(modeFilterFromRaw("Veluna"), ModeFilter::high);
    EXPECT_EQ(modeFilterFromRaw("veluna"), std::nullopt);
    EXPECT_EQ(modeFilterFromRaw("全部 "), std::nullopt);

    MemoryDefaults defaults;
    EXPECT_FALSE(storedCompactRows(defaults));
    storeCompactRows(defaults, true);
    EXPECT_TRUE(storedCompactRows(defaults));
}

TEST(RowFlagsTest, CurrentPendingFavouriteSelectedExpanded) {
    const auto p = [] {
        auto s = studio();
        s.favorites = {nativeID(s.nativeModes[3])};
        return s;
    }();
    const auto running = ModeChoice::native(p.nativeModes[0]);
    const auto other = ModeChoice::native(p.nativeModes[3]);
    // Has the running mode's id but a rate 0.03 Hz away, so it shows that the id alone does not
    // make a choice current.
    const auto sameIdOtherRate = [&] {
        auto c = running;
        c.rate = 60.03;
        return c;
    }();
    using F = ModeRowFlags;
    struct Case {
        const char* name;
        ModeChoice choice;
        std::optional<FavoriteMode> selected;
        std::optional<Rung> expanded;
        F flags; // current, pending, favourite, announced, expanded
    };
    // The announced flag marks one choice: the pending one, or the running one while no other is
    // pending. Choosing the running mode again does not make it pending.
    const Case cases[] = {
        {"running, nothing pending", running, std::nullopt, std::nullopt, {true, false, false, true, false}},
        {"running, another pending", running, other.id, std::nullopt, {true, false, false, false, false}},
        {"running chosen again", running, running.id, std::nullopt, {true, false, false, true, false}},
        {"pending favourite", other, other.id, std::nullopt, {false, true, true, true, false}},
        {"favourite, nothing pending, expanded",
         other,
         std::nullopt,
         Rung{1920, 1080},
         {false, false, true, false, true}},
        {"a rate 0.025 Hz or more away is not current",
         sameIdOtherRate,
         std::nullopt,
         std::nullopt,
         {false, false, false, false, false}},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(modeRowFlags(t.choice, p, t.selected, t.expanded), t.flags);
    }
}

TEST(VariantsTest, LinesInScalingOrderAndTheFilledAndTickedCells) {
    auto p = studio();
    // The first argument would keep favourites only; the second asks for every rate instead of the
    // fastest per size and scaling, without which 2560 × 1440 would lose its 60 Hz cell.
    auto groups = p.resolutionGroups(false, true);
    // Copied out of the list, so reversing its modes leaves the groups used further down as they
    // were.
    auto group = *std::ranges::find_if(groups, [](const auto& g) { return g.id == Rung{1920, 1080}; });
    std::ranges::reverse(group.modes); // the panel orders the lines itself
    auto lines = variantLines(group, p, std::nullopt);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].scaling, ModeChoice::Scaling::nativeHiDPI);
    EXPECT_EQ(lines[1].scaling, ModeChoice::Scaling::virtualHiDPI);
    EXPECT_EQ(lines[2].scaling, ModeChoice::Scaling::standard);

    // The running size's panel: its cell filled and ticked while nothing is pending; after another
    // choice that cell is filled and the running one keeps only its tick.
    auto current = groups[0];
    ASSERT_EQ(current.id, (Rung{2560, 1440}));
    // Both rates are standard modes of one size, so they are two cells of a single line. The cells
    // are copied because the lines are a temporary that ends with this statement.
    auto cells = variantLines(current, p, std::nullopt).at(0).cells;
    ASSERT_EQ(cells.size(), 2u);
    auto running = std::ranges::find_if(cells, [](const auto& c) { return c.mode.rate == 60; });
    auto faster = std::ranges::find_if(cells, [](const auto& c) { return c.mode.rate == 144; });
    EXPECT_TRUE(running->highlighted && running->ticked);
    EXPECT_FALSE(faster->highlighted || faster->ticked);
    cells = variantLines(current, p, faster->mode.id).at(0).cells;
    // Assigning the cells invalidates the iterators into the old ones, so both are looked up
    // again; the id passed above was read before the assignment.
    running = std::ranges::find_if(cells, [](const auto& c) { return c.mode.rate == 60; });
    faster = std::ranges::find_if(cells, [](const auto& c) { return c.mode.rate == 144; });
    EXPECT_TRUE(!running->highlighted && running->ticked);
    EXPECT_TRUE(faster->highlighted && !faster->ticked);
}

TEST(ScaleStripTest, TheMiniaturesScaleAndTheReferenceWidth) {
    struct Case {
        std::int64_t width, baseline;
        double scale;
    };
    // The scale is 0.96 × √(baseline / width), held between 0.58 and 1.27. For 20000 that is 0.96
    // × √0.096 ≈ 0.30, so the lower bound applies; a width of 1 would give about 42, so the upper
    // one does.
    const Case cases[] = {
        {1920, 1920, 0.96},
        {3840, 1920, 0.96 * std::sqrt(0.5)},  // ≈ 0.68
        {480, 1920, 1.27},                    // 1.92, clamped
        {20000, 1920, 0.58},                  // clamped below
        {0, 1920, 1.27},                      // a width of 0 counts as 1
        {2560, 1920, 0.96 * std::sqrt(0.75)}, // a fraction, not a whole-number quotient of 0
        {1920, 2560, 0.96 * std::sqrt(2560.0 / 1920.0)},
    };
    for (const auto& t : cases)
        EXPECT_NEAR(sampleScale(t.width, t.baseline), t.scale, 1e-9) << t.width << " / " << t.baseline;

    // Multiplying before dividing keeps the height whole: 1280 × 9 / 16 is 720, while 9 / 16 on
    // its own would be 0.
    auto choice = [](std::int64_t w) { return ModeChoice::virtualSize({w, w * 9 / 16}, 60, std::nullopt); };
    // The baseline is the width at index count / 2 of the ascending choices: 5 / 2 and 4 / 2 are
    // both 2, which is 1920 in either list.
    EXPECT_EQ(stripBaseline({choice(1280), choice(1600), choice(1920), choice(2240), choice(2560)}), 1920);
    EXPECT_EQ(stripBaseline({choice(1280), choice(1600), choice(1920), choice(2560)}),
              1920); // the third of four
}

} // namespace
