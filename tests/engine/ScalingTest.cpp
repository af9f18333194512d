/*
 * Checks the lists of point sizes, called rungs, offered for a panel: the base ladder, the denser
 * expanded ladder, and the virtual ladder that also takes in current, built-in and standard sizes.
 * The later lists build on the earlier ones, so the tests start with fully worked tables and then
 * state the virtual ladder relative to the expanded one. Rules on top size, smallest size, even
 * sides and order are checked along the way. The helpers here encode the expected order, widest
 * first, and keep no state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "ModelPrinters.h"
#include "engine/model/Scaling.h"

using namespace veluna;

namespace {

using Rungs = std::vector<Rung>;

// Widest first, with the taller rung first at equal width. Equal neighbours pass this check, so it
// does not detect duplicates.
bool sorted(const Rungs& rungs) {
    return std::ranges::is_sorted(rungs, [](const Rung& a, const Rung& b) {
        return a.width != b.width ? a.width > b.width : a.height > b.height;
    });
}

// Takes the first list by value because it is extended and sorted. Duplicates are not removed: a
// rung named in both lists appears twice and makes the comparison fail, so list only what is
// really added.
Rungs merged(Rungs a, const Rungs& b) {
    a.insert(a.end(), b.begin(), b.end());
    std::ranges::sort(a, [](const Rung& x, const Rung& y) {
        return x.width != y.width ? x.width > y.width : x.height > y.height;
    });
    return a;
}

// One worked example: a panel's pixel size, its base ladder, the rungs that only the expanded
// ladder has, and the rung picked by default from the base ladder.
struct Panel {
    std::int64_t width, height;
    Rungs base;
    Rungs added; // by the expanded ladder
    Rung defaultRung;
};

const std::vector<Panel> panels = {
    {3840,
     2160,
     {{3072, 1728}, {2880, 1620}, {2560, 1440}, {2400, 1350}, {1920, 1080}},
     {{2688, 1512},
      {2534, 1426},
      {2380, 1340},
      {2188, 1232},
      {2112, 1188},
      {1844, 1036},
      {1728, 972},
      {1612, 908},
      {1536, 864}},
     {2560, 1440}},
    {2560,
     1440,
     {{2560, 1440}, {2048, 1152}, {1920, 1080}, {1706, 960}, {1600, 900}, {1280, 720}},
     {{2400, 1350},
      {2240, 1260},
      {2112, 1188},
      {1984, 1116},
      {1824, 1026},
      {1760, 990},
      {1536, 864},
      {1440, 810},
      {1344, 756}},
     {1706, 960}},
    {1920,
     1080,
     {{1920, 1080}, {1536, 864}, {1440, 810}, {1280, 720}, {1200, 674}, {960, 540}},
     {{1800, 1012},
      {1680, 946},
      {1584, 892},
      {1488, 838},
      {1368, 770},
      {1320, 742},
      {1152, 648},
      {1080, 608},
      {1008, 568}},
     {1280, 720}},
    // The cap is 0.6, so the first five factors collapse into two rungs.
    {5120,
     2880,
     {{3072, 1728}, {2560, 1440}},
     {{2880, 1620},
      {2688, 1512},
      {2534, 1426},
      {2380, 1340},
      {2188, 1232},
      {2112, 1188},
      {1844, 1036},
      {1728, 972},
      {1612, 908},
      {1536, 864}},
     {3072, 1728}},
    // 3072 / 6016 × 6016 × 0.5 is a hair under 1536: truncation gives 3070, not 3072.
    {6016,
     3384,
     {{3070, 1726}, {3008, 1692}},
     {{2880, 1620},
      {2688, 1512},
      {2534, 1426},
      {2380, 1340},
      {2188, 1232},
      {2112, 1188},
      {1844, 1036},
      {1728, 972},
      {1612, 908},
      {1536, 864}},
     {3070, 1726}},
    {3440,
     1440,
     {{3072, 1284}, {2752, 1152}, {2580, 1080}, {2292, 960}, {2150, 900}, {1720, 720}},
     {{2880, 1206},
      {2688, 1126},
      {2534, 1060},
      {2380, 996},
      {2188, 916},
      {2112, 884},
      {1844, 772},
      {1728, 724},
      {1612, 676},
      {1536, 642}},
     {2292, 960}},
    {1280,
     800,
     {{1280, 800}, {1024, 640}, {960, 600}, {852, 532}, {800, 500}, {640, 400}},
     {{1200, 750},
      {1120, 700},
      {1056, 660},
      {992, 620},
      {912, 570},
      {880, 550},
      {768, 480},
      {720, 450},
      {672, 420}},
     {852, 532}},
};

} // namespace

TEST(Scaling, WorkedLadders) {
    for (const auto& p : panels) {
        // Adds the panel's size to failure messages from this pass of the loop, since the checks
        // themselves do not name it.
        SCOPED_TRACE((Rung{p.width, p.height}.label()));
        const auto base = Scaling::ladder(p.width, p.height);
        EXPECT_EQ(base, p.base);
        const auto expanded = Scaling::expandedLadder(p.width, p.height);
        // Exact equality: the expanded ladder must keep the base rungs unchanged and add just the
        // listed ones.
        EXPECT_EQ(expanded, merged(p.base, p.added));
        EXPECT_TRUE(sorted(expanded));
        // The target is two thirds of the panel width, and the nearest rung wins. For 3840 that is
        // 2560 exactly; for 5120 it is about 3413, above the top rung, so the top rung 3072 is
        // chosen.
        EXPECT_EQ(Scaling::defaultRung(base, p.width), p.defaultRung);
        // Every rung of the expanded ladder fits under the top rung, with even sides.
        for (const auto& r : expanded) {
            EXPECT_LE(r.width, base.front().width);
            EXPECT_LE(r.height, base.front().height);
            EXPECT_EQ(r.width % 2, 0);
            EXPECT_EQ(r.height % 2, 0);
        }
    }
}

// The cap applies to the longer side, here the height: 3840 is cut to 3072, a factor of 0.8, and
// the width follows from 2160 to 1728. The 1080 x 1920 ladder is the landscape one with its sides
// swapped.
TEST(Scaling, PortraitPanelsGetPortraitLadders) {
    EXPECT_EQ(Scaling::ladder(2160, 3840).front(), (Rung{1728, 3072}));
    EXPECT_EQ(Scaling::ladder(1080, 1920),
              (Rungs{{1080, 1920}, {864, 1536}, {810, 1440}, {720, 1280}, {674, 1200}, {540, 960}}));
}

TEST(Scaling, EmptyAndExtremePanels) {
    const std::int64_t big = std::numeric_limits<std::int64_t>::max();
    for (auto [w, h] :
         std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 1080}, {1920, 0}, {-1920, 1080}}) {
        EXPECT_TRUE(Scaling::ladder(w, h).empty());
        EXPECT_TRUE(Scaling::expandedLadder(w, h).empty());
        // A current size and a standard size are passed on purpose: neither may bring rungs to a
        // panel that has no area.
        EXPECT_TRUE(Scaling::virtualLadder(w, h, Rung{1280, 720}, std::nullopt, Rungs{{1280, 720}}).empty());
    }
    // No rung has a side under 160 points, so panels with a shorter side get no ladder.
    EXPECT_EQ(Scaling::ladder(320, 200), (Rungs{{320, 200}, {256, 160}}));
    // 300 points wide gives a height of 187.5, which becomes 188, and 264 gives 165, which becomes
    // 166. The next step down, 248 wide, would be about 155 high and falls under the 160-point
    // limit.
    EXPECT_EQ(Scaling::expandedLadder(320, 200),
              (Rungs{{320, 200}, {300, 188}, {280, 176}, {264, 166}, {256, 160}}));
    // The full size just meets the limit; 0.8 of it is 128 high and is dropped. With a height of
    // 159 even the full size, rounded down to 158, is too small.
    EXPECT_EQ(Scaling::ladder(320, 160), (Rungs{{320, 160}}));
    EXPECT_TRUE(Scaling::ladder(320, 159).empty());
    // Sides near the integer limit: no side above 3072, no overflow on the way.
    for (const auto& r : Scaling::expandedLadder(big, big)) {
        EXPECT_LE(r.width, 3072);
        // A square panel must keep square rungs, even where the sides are too large for a double
        // to hold exactly.
        EXPECT_EQ(r.width, r.height);
    }
    EXPECT_EQ(Scaling::ladder(big, 1).size(), 0u); // the short side vanishes under the cap
}

// The list's first rung sets the limits for what may be inserted, and the list must already be in
// order of falling width for the position to make sense.
TEST(Scaling, IncludingInsertsByWidthOrLeavesTheListAlone) {
    const Rungs list = {{2560, 1440}, {1920, 1080}, {1600, 900}};
    EXPECT_EQ(Scaling::including(Rung{1700, 1000}, list),
              (Rungs{{2560, 1440}, {1920, 1080}, {1700, 1000}, {1600, 900}}));
    EXPECT_EQ(Scaling::including(Rung{1280, 720}, list),
              (Rungs{{2560, 1440}, {1920, 1080}, {1600, 900}, {1280, 720}}));
    // The same width goes after the rungs of that width; the list is not re-sorted.
    EXPECT_EQ(Scaling::including(Rung{1920, 1200}, list),
              (Rungs{{2560, 1440}, {1920, 1080}, {1920, 1200}, {1600, 900}}));
    // A rung that is already present is not added a second time.
    EXPECT_EQ(Scaling::including(Rung{2560, 1440}, list), (Rungs{{2560, 1440}, {1920, 1080}, {1600, 900}}));
    // Refused in turn: no rung, a zero side, a negative side, a height of 1600 above the top
    // rung's 1440, and a width of 2600 above its 2560. The list comes back as it was, with no
    // error.
    for (auto unchanged :
         {std::optional<Rung>{}, std::optional<Rung>{{0, 900}}, std::optional<Rung>{{1600, -1}},
          std::optional<Rung>{{1800, 1600}}, std::optional<Rung>{{2600, 1000}}})
        EXPECT_EQ(Scaling::including(unchanged, list), list);
    // An empty list has no top rung to fit under, so it stays empty.
    EXPECT_TRUE(Scaling::including(Rung{1280, 720}, {}).empty());
    EXPECT_EQ(Scaling::ladder(2560, 1440, Rung{1700, 1000})[4], (Rung{1700, 1000})); // after 1706 × 960
    EXPECT_EQ(Scaling::ladder(2560, 1440, std::nullopt), Scaling::ladder(2560, 1440));
}

TEST(Scaling, TheFloorOfTheLadderIsAtMost720Points) {
    // Half the short side of a 2560 x 1602 panel is 801; the floor stops at 720, so the half-size
    // rung (its sides rounded down to 1280 x 800) stays on the ladder.
    EXPECT_EQ(Scaling::ladder(2560, 1602),
              (Rungs{{2560, 1602}, {2048, 1280}, {1920, 1200}, {1706, 1068}, {1600, 1000}, {1280, 800}}));
}

TEST(Scaling, DefaultRungIsNearestToTwoThirdsEarliestOnTies) {
    // Two thirds of 1920 is 1280. In the second list 1300 and 1260 are both 20 away, and the
    // earlier entry is returned. An empty ladder has no default.
    EXPECT_EQ(Scaling::defaultRung(Rungs{{1920, 1080}, {1280, 720}}, 1920), (Rung{1280, 720}));
    EXPECT_EQ(Scaling::defaultRung(Rungs{{1300, 800}, {1260, 800}}, 1920), (Rung{1300, 800}));
    EXPECT_EQ(Scaling::defaultRung(Rungs{}, 1920), std::nullopt);
    // Two thirds is taken in floating point: no overflow from adding the width to itself.
    const std::int64_t big = std::numeric_limits<std::int64_t>::max();
    // The target is about 6.1e18, which is closer to the huge rung than to 3072. If the width were
    // doubled in 64 bits it would wrap to -2, the target would fall near 0, and 3072 would win.
    EXPECT_EQ(Scaling::defaultRung(Rungs{{3072, 1728}, {big, 1}}, big), (Rung{big, 1}));
}

TEST(Scaling, DefaultRungOfTheVirtualLadderStaysOnIt) {
    // The base ladder's default of a 1280 × 800 panel (852 × 532) is under the virtual ladder's
    // 540-point floor; the same rule applied to the virtual ladder gives a size the ladder has.
    const auto virtualRungs = Scaling::virtualLadder(1280, 800, std::nullopt, std::nullopt, {});
    EXPECT_EQ(Scaling::defaultRung(Scaling::ladder(1280, 800), 1280), (Rung{852, 532}));
    // The target is about 853. The virtual ladder ends at 880 x 550, so its smallest rung is the
    // nearest one it has.
    EXPECT_EQ(Scaling::defaultRung(virtualRungs, 1280), (Rung{880, 550}));
}

// A rung is exact when twice its sides are the same whole multiple of the panel's sides. On 1920 x
// 1080, 960 x 540 gives 1, 1920 x 1080 gives 2 and 2880 x 1620 gives 3, but 1440 x 810 gives 1.5.
// At 1920 x 1200 the width fits while the height does not.
TEST(Scaling, PixelExactness) {
    const std::int64_t big = std::numeric_limits<std::int64_t>::max();
    struct Case {
        Rung rung;
        std::int64_t w, h;
        bool exact;
    };
    // The last two rows need a doubling wider than 64 bits. The limit is odd, so big / 2 rounds
    // down and its double is big - 1, one short of the panel's height. Panels with a zero or
    // negative side are never exact.
    for (auto c : std::vector<Case>{{{960, 540}, 1920, 1080, true},
                                    {{1920, 1080}, 1920, 1080, true},
                                    {{2880, 1620}, 1920, 1080, true},
                                    {{1440, 810}, 1920, 1080, false},
                                    {{1920, 1200}, 1920, 1080, false},
                                    {{960, 540}, 0, 1080, false},
                                    {{960, 540}, 1920, -1080, false},
                                    {{big, big}, big, big, true},
                                    {{big, big / 2}, big, big, false}})
        EXPECT_EQ(Scaling::isPixelExact(c.rung, c.w, c.h), c.exact)
            << c.rung.label() << " on " << c.w << "x" << c.h;
}

TEST(Scaling, VirtualLadderExamples) {
    // With no extra sizes the result is the expanded ladder cut at a short side of 540: 880 x 550
    // remains, 852 x 532 goes.
    EXPECT_EQ(Scaling::virtualLadder(1280, 800, std::nullopt, std::nullopt, {}), (Rungs{{1280, 800},
                                                                                        {1200, 750},
                                                                                        {1120, 700},
                                                                                        {1056, 660},
                                                                                        {1024, 640},
                                                                                        {992, 620},
                                                                                        {960, 600},
                                                                                        {912, 570},
                                                                                        {880, 550}}));
    // 750 wide gives 562.5 and so 562, above the floor; the next step, 700 wide, would be 525
    // high.
    EXPECT_EQ(Scaling::virtualLadder(800, 600, std::nullopt, std::nullopt, {}),
              (Rungs{{800, 600}, {750, 562}}));
    // The panel's own ladder lies wholly under the 540-point floor, and a standard size does not
    // fill the gap.
    EXPECT_TRUE(Scaling::virtualLadder(320, 200, std::nullopt, std::nullopt, Rungs{{320, 200}}).empty());

    const Rungs standard = {{2560, 1440}, {2048, 1152}, {1920, 1080}, {1680, 1050}, {1600, 900},
                            {1440, 900},  {1280, 1024}, {1280, 800},  {1024, 768},  {800, 600}};
    const auto ladder = Scaling::virtualLadder(2560, 1440, Rung{2560, 1440}, Rung{1512, 982}, standard);
    // Sizes the ladder already has, such as the current 2560 x 1440, are not repeated. 1024 x 768
    // and 800 x 600 stay out because their longer side is under the 1280 of the smallest rung,
    // while 1280 x 1024 just qualifies. That makes 15 expanded rungs plus 5 extras.
    EXPECT_EQ(ladder, merged(Scaling::expandedLadder(2560, 1440),
                             {{1512, 982}, {1680, 1050}, {1440, 900}, {1280, 1024}, {1280, 800}}));
    EXPECT_EQ(ladder.size(), 20u);

    // A current size whose longer side is under the smallest rung's, and a built-in size wider than
    // the top rung, are left out.
    const auto plain = Scaling::virtualLadder(2560, 1440, std::nullopt, std::nullopt, {});
    EXPECT_EQ(Scaling::virtualLadder(2560, 1440, Rung{1024, 768}, Rung{3024, 1964}, {}), plain);
    // Current and built-in sizes that fit come in even without standard sizes.
    EXPECT_EQ(Scaling::virtualLadder(2560, 1440, Rung{1700, 1000}, Rung{1512, 982}, {}),
              merged(plain, {{1700, 1000}, {1512, 982}}));
}

// Offers far more standard sizes than there is room for: 35 widths from 2000 down to 1320 in steps
// of 20, plus 1999. The panel's own 15 rungs are kept and leave 9 places.
TEST(Scaling, VirtualLadderNeverHoldsMoreThanTwentyFourRungs) {
    Rungs standard;
    for (std::int64_t w = 2000; w > 1300; w -= 20)
        standard.push_back({w, 1000});
    // Added last and off the step of 20, yet expected as the second extra, so extras are chosen by
    // size and not by their place in the input.
    standard.push_back({1999, 1000});
    standard.push_back({1999, 1000}); // duplicates count once
    const auto base = Scaling::virtualLadder(2560, 1440, std::nullopt, std::nullopt, {});
    const auto ladder = Scaling::virtualLadder(2560, 1440, std::nullopt, std::nullopt, standard);
    // Stops the test on a wrong count, because the checks on individual extras below depend on it.
    ASSERT_EQ(ladder.size(), 24u);
    EXPECT_TRUE(sorted(ladder));
    // The extras taken are the largest that fit.
    Rungs extras;
    for (const auto& r : ladder)
        if (std::ranges::find(base, r) == base.end()) extras.push_back(r);
    EXPECT_EQ(extras.size(), 24 - base.size());
    EXPECT_EQ(extras.front(), (Rung{2000, 1000}));
    EXPECT_EQ(extras[1], (Rung{1999, 1000}));
    // With 9 extras the order is 2000, 1999, 1980, 1960 and so on. The odd 1999 shifts the steps
    // by one place, hence the minus 2: the last is 2000 - 20 x 7 = 1860.
    EXPECT_EQ(extras.back(), (Rung{2000 - 20 * std::int64_t(extras.size() - 2), 1000}));
}
