// The test patterns' geometry: the grid's step and lines, the grey bars' edges, and the order the
// test steps through.
#include <gtest/gtest.h>

#include "app/console/PatternGeometry.h"

namespace veluna {
namespace {

// The step follows the shorter side only, so 1920 x 1080 and 1080 x 1920 both give 1080 / 12 = 90.
// The 0 x 0 case still gives 6, which keeps an empty view from handing gridLines the zero step
// that yields no lines.
TEST(PatternGeometryTest, GridStepIsATwelfthOfTheShorterSideRoundedAndAtLeastSix) {
    struct Case {
        double w, h, step;
    };
    for (const auto& c : std::initializer_list<Case>{
             {1920, 1080, 90},
             {1080, 1920, 90},
             {1280, 800, 67}, // 66.67
             {2560, 1440, 120},
             {100, 78, 7}, // 6.5 rounds away from zero
             {100, 77, 6}, // 6.42
             {40, 40, 6},  // the floor
             {0, 0, 6},
         })
        EXPECT_EQ(gridStep(c.w, c.h), c.step) << c.w << " x " << c.h;
}

TEST(PatternGeometryTest, GridLinesRunFromZeroUpToAndIncludingTheSide) {
    auto vertical = gridLines(1920, gridStep(1920, 1080));
    // 1920 / 90 is 21.33, so the lines are 0 to 21 * 90 = 1890, which makes 22 with the one at
    // zero.
    ASSERT_EQ(vertical.size(), 22u);
    EXPECT_EQ(vertical.front(), 0);
    EXPECT_EQ(vertical.back(), 1890);
    auto horizontal = gridLines(1080, 90);
    ASSERT_EQ(horizontal.size(), 13u);
    EXPECT_EQ(horizontal.back(), 1080); // just outside the view, drawn all the same
    // 19 * 67 = 1273 is the last multiple that fits into 1280.
    EXPECT_EQ(gridLines(1280, 67).back(), 1273);
    // A side shorter than the step keeps just the line at zero.
    EXPECT_EQ(gridLines(5, 6), std::vector<double>{0});
    EXPECT_TRUE(gridLines(100, 0).empty());
}

TEST(PatternGeometryTest, GreyBarsShareWholePointEdgesAcrossTheWidth) {
    auto edges = stepEdges(1000);
    // Edge i is i * 1000 / 16 rounded, halves upwards: 62.5 becomes 63 and 187.5 becomes 188.
    // Seventeen edges bound sixteen bars, neighbours sharing one edge.
    const std::array<double, 17> expected{0,   63,  125, 188, 250, 313, 375, 438, 500,
                                          563, 625, 688, 750, 813, 875, 938, 1000};
    EXPECT_EQ(edges, expected);
    auto narrow = stepEdges(10);
    EXPECT_EQ(narrow.front(), 0);
    EXPECT_EQ(narrow.back(), 10);
    // Ten points are fewer than sixteen bars, so some neighbouring edges coincide and the order
    // can't be strict.
    for (std::size_t i = 1; i < narrow.size(); ++i)
        EXPECT_LE(narrow[i - 1], narrow[i]);
}

TEST(PatternGeometryTest, SteppingWrapsAroundAtEitherEnd) {
    CheckPattern p = CheckPattern::white;
    std::vector<CheckPattern> seen;
    // Nine steps from white pass through the eight other patterns and end on white again, which
    // covers the forward wrap.
    for (int i = 0; i < 9; ++i) {
        p = advanced(p, +1);
        seen.push_back(p);
    }
    const std::vector<CheckPattern> order{CheckPattern::black,    CheckPattern::red,  CheckPattern::green,
                                          CheckPattern::blue,     CheckPattern::gray, CheckPattern::steps,
                                          CheckPattern::gradient, CheckPattern::grid, CheckPattern::white};
    EXPECT_EQ(seen, order);
    EXPECT_EQ(advanced(CheckPattern::white, -1), CheckPattern::grid);
    EXPECT_EQ(advanced(CheckPattern::grid, +1), CheckPattern::white);
    EXPECT_EQ(advanced(CheckPattern::steps, -1), CheckPattern::gray);
}

} // namespace
} // namespace veluna
