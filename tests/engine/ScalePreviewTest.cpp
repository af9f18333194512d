/*
 * Tests the helpers behind a preview of scaling choices: one reduces a list of sizes to at most
 * five of the current aspect ratio, the other states the change in area as a percentage. Both are
 * called with literal tables, including empty sizes and sides near the integer limit.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "ModelPrinters.h"
#include "engine/model/ScalePreview.h"

using namespace veluna;

namespace {
using Rungs = std::vector<Rung>;
}

// Candidates of another ratio are dropped, the current size is added, duplicates are merged and
// the rest is sorted ascending. Only if more than five remain are evenly spread positions taken,
// and the current size then displaces a neighbour if it was not among them.
TEST(ScalePreview, SizesOfTheCurrentAspectSpreadOverTheCandidates) {
    struct Case {
        const char* what;
        Rung current;
        Rungs candidates;
        Rungs expected;
    };
    // Five even steps over positions 0 to 7 fall on 0, 1.75, 3.5, 5.25 and 7, rounded to 0, 2, 4,
    // 5 and 7. A current size at position 3 is equally far from 2 and 4 and takes the place of 2.
    // At position 1 it replaces 2 and not 0, so the smallest size stays in the result.
    const Rungs eight = {{1024, 576},  {1280, 720},  {1600, 900},  {1920, 1080},
                         {2048, 1152}, {2560, 1440}, {3200, 1800}, {3840, 2160}};
    // In the 4 % case the ratio is 1.6, so 1.536 to 1.664 is accepted: 1600 / 1041 is about 1.537
    // and passes, 1600 / 1042 is about 1.5355 and fails. The size -1600 x -1000 also has the ratio
    // 1.6, but is refused for its negative sides.
    for (const auto& c : std::vector<Case>{
             {"seven of the ratio: positions 0, 2, 3, 5, 6 with the current one at 2",
              {1920, 1080},
              {{3840, 2160},
               {3200, 1800},
               {2560, 1440},
               {2048, 1152},
               {1600, 900},
               {1280, 720},
               {1920, 1200}},
              {{1280, 720}, {1920, 1080}, {2048, 1152}, {3200, 1800}, {3840, 2160}}},
             {"a tie between positions 2 and 4 replaces the lower",
              {1920, 1080},
              eight,
              {{1024, 576}, {1920, 1080}, {2048, 1152}, {2560, 1440}, {3840, 2160}}},
             {"position 6 replaces position 5",
              {3200, 1800},
              eight,
              {{1024, 576}, {1600, 900}, {2048, 1152}, {3200, 1800}, {3840, 2160}}},
             {"position 1 replaces position 2",
              {1280, 720},
              eight,
              {{1024, 576}, {1280, 720}, {2048, 1152}, {2560, 1440}, {3840, 2160}}},
             {"a current size already chosen changes nothing",
              {2048, 1152},
              eight,
              {{1024, 576}, {1600, 900}, {2048, 1152}, {2560, 1440}, {3840, 2160}}},
             {"few candidates come back sorted with the current one",
              {1920, 1080},
              {{3840, 2160}, {1280, 720}, {1920, 1080}, {1280, 720}, {2560, 1440}},
              {{1280, 720}, {1920, 1080}, {2560, 1440}, {3840, 2160}}},
             {"equal widths sort by height",
              {1600, 1000},
              {{1600, 990}, {1600, 1010}},
              {{1600, 990}, {1600, 1000}, {1600, 1010}}},
             {"the ratio must be within 4 %",
              {1600, 1000},
              {{1600, 1041}, {1600, 1042}, {1600, 961}, {1600, 962}, {0, 0}, {-1600, -1000}},
              {{1600, 962}, {1600, 1000}, {1600, 1041}}},
             {"no current size", {0, 1080}, eight, {}},
             {"no candidates", {1920, 1080}, {}, {{1920, 1080}}},
         })
        EXPECT_EQ(ScalePreview::sizes(c.candidates, c.current), c.expected) << c.what;
}

// The result is the area ratio less one, in percent: 2560 x 1440 over 1920 x 1080 is 1.778, hence
// 78, and the way back is 0.5625, hence -43.75 and -44. An empty or negative size on either side
// gives no value.
TEST(ScalePreview, AreaChangeInWholePercent) {
    const std::int64_t big = std::numeric_limits<std::int64_t>::max();
    struct Case {
        Rung from, to;
        std::optional<std::int64_t> change;
    };
    // The last row is (92233720368547 - 1) x 100, a large result that still fits in 64 bits. The
    // row before it has an area near 2^126, whose percentage does not fit, and so gives no value
    // instead of a clamped one.
    for (auto c : std::vector<Case>{
             {{1920, 1080}, {2560, 1440}, 78},
             {{2560, 1440}, {1920, 1080}, -44},
             {{1920, 1080}, {1920, 1080}, 0},
             {{8, 1}, {9, 1}, 13}, // 12.5 rounds away from zero
             {{8, 1}, {7, 1}, -13},
             {{0, 1080}, {1920, 1080}, std::nullopt},
             {{1920, 1080}, {1920, -1}, std::nullopt},
             {{1, 1}, {big, big}, std::nullopt}, // far beyond the integer range
             {{1, 1}, {92233720368547, 1}, 9223372036854600},
         })
        EXPECT_EQ(ScalePreview::areaChange(c.from, c.to), c.change)
            << c.from.label() << " -> " << c.to.label();
}
