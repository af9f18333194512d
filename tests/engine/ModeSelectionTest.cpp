/*
 * Feeds hand-made mode lists to the functions that pick refresh rates, modes and panel sizes, and
 * checks the choice, the tie-breaks and what comes back when nothing qualifies. A local helper
 * builds the modes and numbers them from a running counter, so results can be compared by index,
 * which tells apart modes that are otherwise alike. That counter is the one piece of state the
 * tests share. Expectations take their indices from the same mode objects and not from literals,
 * so the tests can run in any order or alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "ModelPrinters.h"
#include "engine/model/ModeSelection.h"

using namespace veluna;

namespace {

// NaN compares unequal to everything, itself included, so it fails both the range check on rates
// and the closeness check between two rates.
const double notANumber = std::numeric_limits<double>::quiet_NaN();

// Arguments are point width and height, then pixel width and height, then the rate. The last two
// flags default to an ordinary mode: not native, and usable for the desktop.
ModeInfo mode(std::int64_t w, std::int64_t h, std::int64_t pw, std::int64_t ph, double rate,
              bool native = false, bool usable = true) {
    // Lives for the whole run and is not reset between tests, so the index a mode gets depends on
    // which tests ran before. Never write such an index as a number in an expectation; go through
    // indices().
    static std::int64_t next = 0;
    return {next++, w, h, pw, ph, rate, native, usable};
}

// Size and flags are held constant, so the rate is the one property besides the index that can
// change the outcome.
std::vector<ModeInfo> atRates(const std::vector<double>& rates) {
    std::vector<ModeInfo> out;
    for (double r : rates)
        out.push_back(mode(1920, 1080, 1920, 1080, r));
    return out;
}

// Keeps the list's order, so a single comparison checks both which modes were chosen and how they
// were sorted. The expected side goes through it too, as in indices({wide, hidpi}).
std::vector<std::int64_t> indices(const std::vector<ModeInfo>& modes) {
    std::vector<std::int64_t> out;
    for (const auto& m : modes)
        out.push_back(m.index);
    return out;
}

} // namespace

// 60 and 59.976 are 0.024 apart and count as one rate; 60 and 59.94 are 0.06 apart and do not. The
// boundary case starts from 0 because the difference is then exactly the literal 0.025, with no
// rounding from a subtraction.
TEST(ModeSelection, SameRefreshIsStrictlyUnderTwoAndAHalfHundredths) {
    EXPECT_TRUE(ModeSelection::sameRefresh(60, 59.976));
    EXPECT_TRUE(ModeSelection::sameRefresh(59.94, 59.94));
    EXPECT_FALSE(ModeSelection::sameRefresh(0, 0.025)); // exactly 0.025 apart: not the same
    EXPECT_FALSE(ModeSelection::sameRefresh(60, 59.94));
    EXPECT_FALSE(ModeSelection::sameRefresh(notANumber, notANumber));
}

TEST(ModeSelection, FixedRatesAreDistinctOfferedRatesHighestFirst) {
    struct Case {
        std::vector<double> rates;
        std::vector<double> expected;
    };
    // In the second case 143.99 is 0.01 from 144 and is dropped, while 143.97 is 0.03 from 144 and
    // is kept. In the third, 59.96 is only 0.02 from 59.98, but that one was dropped, so the
    // distance that counts is 0.04 from 60.
    for (const auto& c : std::vector<Case>{
             {{60, 59.94, 50, 60, 0}, {60, 59.94, 50}},
             {{144, 143.99, 143.97}, {144, 143.97}},
             // Compared with the last kept rate, not the last seen one.
             {{60.00, 59.98, 59.96}, {60.00, 59.96}},
             {{1000, 1000.01, -60, notANumber, 0.5}, {1000, 0.5}},
             {{}, {}},
         })
        EXPECT_EQ(ModeSelection::fixedRates(atRates(c.rates)), c.expected);
}

// 59.99 is 0.01 from 60 and 0.05 from 59.94, so it maps to 60; 59.95 maps to 59.94 the same way.
// The value returned is the one from the list, not the current rate passed in.
TEST(ModeSelection, ScalingRateKeepsTheSameRateElseTheHighest) {
    const std::vector<double> common = {30, 59.94, 60};
    EXPECT_EQ(ModeSelection::scalingRate(59.99, common), 60);
    EXPECT_EQ(ModeSelection::scalingRate(59.95, common), 59.94);
    EXPECT_EQ(ModeSelection::scalingRate(75, common), 60);
    EXPECT_EQ(ModeSelection::scalingRate(std::nullopt, common), 60);
    // 2000 is not returned although it is the highest entry. The answer is 0, the same as for an
    // empty list, so a caller reads 0 as having no rate.
    EXPECT_EQ(ModeSelection::scalingRate(60, std::vector<double>{0, 2000}), 0);
    EXPECT_EQ(ModeSelection::scalingRate(std::nullopt, std::vector<double>{}), 0);
    // The highest of two rates that both count as the current one.
    EXPECT_EQ(ModeSelection::scalingRate(60, std::vector<double>{59.99, 60.01}), 60.01);
}

// Modes are grouped by point size. Within a group the rate decides first and the pixel count
// second: at 60 Hz the 3840 x 2160 mode beats the 1920 x 1080 one, but the 75 Hz mode beats both
// despite its fewer pixels.
TEST(ModeSelection, FastestModePerSizeThenMostPixels) {
    auto hidpi = mode(1920, 1080, 3840, 2160, 60);
    auto lodpi = mode(1920, 1080, 1920, 1080, 60);
    auto taller = mode(1920, 1080, 3840, 2400, 60);
    auto fast = mode(1920, 1080, 1920, 1080, 75);
    auto small = mode(1280, 720, 2560, 1440, 60);
    auto narrowTall = mode(1280, 1024, 1280, 1024, 60);
    auto wide = mode(2560, 1080, 2560, 1080, 60);

    EXPECT_EQ(indices(ModeSelection::fastestModesByResolution(std::vector{lodpi, hidpi})), indices({hidpi}));
    EXPECT_EQ(indices(ModeSelection::fastestModesByResolution(std::vector{hidpi, lodpi, fast})),
              indices({fast}));
    EXPECT_EQ(indices(ModeSelection::fastestModesByResolution(std::vector{hidpi, taller})),
              indices({taller}));
    // An equal mode keeps the first one.
    auto twin = hidpi;
    // The copy would otherwise share its index with the original, and the check could not show
    // which of the two was kept.
    twin.index = 99;
    EXPECT_EQ(indices(ModeSelection::fastestModesByResolution(std::vector{hidpi, twin})), indices({hidpi}));
    // Width first, then height, both largest first.
    EXPECT_EQ(indices(ModeSelection::fastestModesByResolution(std::vector{small, hidpi, narrowTall, wide})),
              indices({wide, hidpi, narrowTall, small}));
    EXPECT_TRUE(ModeSelection::fastestModesByResolution(std::vector<ModeInfo>{}).empty());
}

// For 1600 x 900 only 3200 x 1800 pixels will do. One extra pixel column, a larger backing or a
// mode not usable for the desktop rules a mode out, however fast it is.
TEST(ModeSelection, HiDPIModeNeedsExactlyTwiceThePixelsAndDesktopUse) {
    const Rung rung{1600, 900};
    auto exact = mode(1600, 900, 3200, 1800, 60);
    auto exactFaster = mode(1600, 900, 3200, 1800, 75);
    auto exactFasterTwin = mode(1600, 900, 3200, 1800, 75);
    auto larger = mode(1600, 900, 3840, 2160, 120);
    auto hidden = mode(1600, 900, 3200, 1800, 144, false, false);
    auto odd = mode(1600, 900, 3201, 1800, 144);

    EXPECT_EQ(ModeSelection::hiDPIMode(rung, std::vector{larger, exact}), exact);
    // The two 144 Hz modes are out, one hidden and one 3201 pixels wide, which leaves 75 Hz as the
    // best rate. Two modes share it and the first in the list is expected.
    EXPECT_EQ(ModeSelection::hiDPIMode(rung, std::vector{exact, exactFaster, exactFasterTwin, hidden, odd}),
              exactFaster);
    EXPECT_EQ(ModeSelection::hiDPIMode(rung, std::vector{larger, hidden}), std::nullopt);
    // Twice 0 is 0, so this mode would pass the doubling test; an empty rung has to be refused on
    // its own.
    EXPECT_EQ(ModeSelection::hiDPIMode({0, 900}, std::vector{mode(0, 900, 0, 1800, 60)}), std::nullopt);
    // Huge sides from outside never overflow the doubling.
    const std::int64_t big = std::numeric_limits<std::int64_t>::max() / 2 + 1;
    // The width is 2^62, and its double, 2^63, does not fit. Wrapped around it would be the
    // smallest 64-bit integer, which is exactly the pixel width given here, so a wrapping
    // multiplication would report a match.
    EXPECT_EQ(
        ModeSelection::hiDPIMode(
            {big, 900}, std::vector{mode(big, 900, std::numeric_limits<std::int64_t>::min(), 1800, 60)}),
        std::nullopt);
}

// A candidate needs both its points and its pixels equal to the panel size. The 240 Hz modes each
// miss one part: one has the panel's pixels but fewer points, the other is unscaled but smaller.
// Equal rates keep the earlier mode.
TEST(ModeSelection, NativeModeIsTheFastestUnscaledModeAtThePanelSize) {
    auto slow = mode(2560, 1440, 2560, 1440, 60);
    auto fast = mode(2560, 1440, 2560, 1440, 144);
    auto fastTwin = mode(2560, 1440, 2560, 1440, 144);
    auto scaled = mode(1280, 720, 2560, 1440, 240);
    auto other = mode(1920, 1080, 1920, 1080, 240);
    EXPECT_EQ(ModeSelection::nativeMode(2560, 1440, std::vector{slow, scaled, fast, fastTwin, other}), fast);
    EXPECT_EQ(ModeSelection::nativeMode(2560, 1440, std::vector{scaled, other}), std::nullopt);
    // Desktop use is not consulted: the fastest candidate wins, and is the only one, without it.
    auto hiddenFastest = mode(2560, 1440, 2560, 1440, 165, false, false);
    EXPECT_EQ(ModeSelection::nativeMode(2560, 1440, std::vector{slow, fast, hiddenFastest}), hiddenFastest);
    EXPECT_EQ(ModeSelection::nativeMode(2560, 1440, std::vector{scaled, hiddenFastest}), hiddenFastest);
}

// Modes with fewer points than pixels come first, then the unscaled ones, with list order kept
// inside the first group. Rates of 1000 and 1 pass, 1000.5 and 0.5 do not; this lower bound is
// stricter than that of fixedRates, which keeps 0.5.
TEST(ModeSelection, PanelTimingsListVelunaModesFirstThenFallBackToTheCurrentMode) {
    auto unscaled = mode(2560, 1440, 2560, 1440, 60);
    auto veluna = mode(1280, 720, 2560, 1440, 60);
    auto hidden = mode(1920, 1080, 2560, 1440, 60, false, false);
    auto tooFast = mode(2560, 1440, 2560, 1440, 1000.5);
    auto tooSlow = mode(2560, 1440, 2560, 1440, 0.5);
    auto elsewhere = mode(1920, 1080, 1920, 1080, 60);
    auto veluna2 = mode(1600, 900, 2560, 1440, 1000);
    const std::vector<ModeInfo> list = {unscaled, veluna, hidden, tooFast, tooSlow, elsewhere, veluna2};

    EXPECT_EQ(indices(ModeSelection::panelTimings(2560, 1440, list, std::nullopt)),
              indices({veluna, veluna2, unscaled}));

    // The current mode is used only when the list gives nothing, and it must pass the rate check
    // as well: a current mode at 0.5 Hz still leaves the result empty.
    auto current = mode(2560, 1440, 2560, 1440, 1);
    const std::vector<ModeInfo> none = {tooSlow};
    EXPECT_EQ(indices(ModeSelection::panelTimings(2560, 1440, none, current)), indices({current}));
    EXPECT_TRUE(ModeSelection::panelTimings(2560, 1440, none, std::nullopt).empty());
    EXPECT_TRUE(ModeSelection::panelTimings(2560, 1440, none, tooSlow).empty());
}

// The criteria apply strictly in turn, so an unscaled 1920 x 1080 mode beats a scaled one with
// four times the pixels. Area matters only between modes that are equal on the first two.
TEST(ModeSelection, PanelResolutionPrefersNativeThenUnscaledThenArea) {
    struct Case {
        const char* what;
        std::vector<ModeInfo> modes;
        std::size_t expected; // position in `modes`, or npos for none
    };
    // The largest size_t value, which cannot be a position in these short lists.
    const auto none = std::size_t(-1);
    // The square of this value needs about 126 bits. Converted to double, the three areas built
    // from it round to the same number and the first mode would win the tie; expecting position 1
    // demands exact wide arithmetic.
    const std::int64_t big = std::numeric_limits<std::int64_t>::max();
    for (const auto& c : std::vector<Case>{
             {"native wins over size",
              {mode(3840, 2160, 3840, 2160, 60), mode(2560, 1440, 2560, 1440, 60, true)},
              1},
             {"a native Veluna mode still wins",
              {mode(2560, 1440, 2560, 1440, 60), mode(1280, 720, 2560, 1440, 60, true)},
              1},
             {"unscaled wins over Veluna",
              {mode(1920, 1080, 3840, 2160, 60), mode(1920, 1080, 1920, 1080, 60)},
              1},
             {"unscaled stays before Veluna",
              {mode(1920, 1080, 1920, 1080, 60), mode(1920, 1080, 3840, 2160, 60)},
              0},
             {"largest area", {mode(1920, 1080, 1920, 1080, 60), mode(2560, 1440, 2560, 1440, 60)}, 1},
             {"ties keep the first",
              {mode(2560, 1440, 2560, 1440, 60), mode(2560, 1440, 2560, 1440, 144)},
              0},
             {"empty pixels are skipped", {mode(0, 0, 0, 1080, 60, true), mode(800, 600, 800, 600, 60)}, 1},
             {"areas beyond 64 bits compare exactly",
              {mode(big, big, big, big - 1, 60), mode(big, big, big, big, 60),
               mode(big, big, big - 1, big, 60)},
              1},
             {"nothing usable", {mode(0, 0, 0, 0, 60), mode(10, 10, 10, -10, 60)}, none},
             {"no modes", {}, none},
         }) {
        auto best = ModeSelection::panelResolution(c.modes);
        if (c.expected == none)
            EXPECT_EQ(best, std::nullopt) << c.what;
        else
            EXPECT_EQ(best, c.modes[c.expected]) << c.what;
    }
}
