/*
 * Checks the geometry of placing one display beside another, the keys and origin maps used to
 * remember and restore arrangements, and a per-key retry counter. DisplaySide supplies the
 * arithmetic: an offset along the shared edge is centred or clamped, then turned into an origin.
 * PlacementDraft stores the result as a frame plus the offset really used, and realigns it against
 * the same reference. The Arrangement tests work on plain maps from display to origin or frame,
 * and answer with nothing when the input can't be used. Expected numbers follow from the 2560x1440
 * reference and 1920x1080 size below.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "ModelPrinters.h"
#include "engine/model/Arrangement.h"
#include "engine/model/PlacementDraft.h"
#include "engine/model/RetryBudget.h"

using namespace veluna;

namespace {

constexpr std::int64_t maxInt = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t minInt = std::numeric_limits<std::int64_t>::min();

Rect rect(double x, double y, double w, double h) {
    return {{x, y}, {w, h}};
}

// Centring a 1920x1080 display beside this one gives an offset of (1440 - 1080) / 2 = 180 on the
// left or right, and (2560 - 1920) / 2 = 320 above or below.
const Rect reference = rect(0, 0, 2560, 1440);
const Size fullHD{1920, 1080};

} // namespace

TEST(DisplaySide, RawValuesAndOpposites) {
    for (auto side : DisplaySide::allCases()) {
        EXPECT_EQ(DisplaySide::fromRawValue(side.rawValue()), side);
        EXPECT_EQ(side.opposite().opposite(), side);
        EXPECT_NE(side.opposite(), side);
        // A side and its opposite slide along the same axis, so an offset keeps its meaning when
        // the side is flipped.
        EXPECT_EQ(side.opposite().offsetRunsAlongX(), side.offsetRunsAlongX());
    }
    EXPECT_EQ(DisplaySide(DisplaySide::left).opposite(), DisplaySide::right);
    EXPECT_EQ(DisplaySide(DisplaySide::above).opposite(), DisplaySide::below);
    EXPECT_EQ(DisplaySide::fromRawValue("Left"), std::nullopt);
}

TEST(DisplaySide, OriginBesideAReference) {
    struct Case {
        DisplaySide side;
        Size size;
        Rect beside;
        // No value asks for centring; a number is measured from the start of the reference and
        // clamped.
        std::optional<std::int64_t> offset;
        Point origin;
    };
    // The clamp keeps 24 points of edge in common. For fullHD on the right, offsets run from 24 -
    // 1080 = -1056 to 1440 - 24 = 1416; above or below they run from 24 - 1920 = -1896 to 2560 -
    // 24 = 2536. In the case starting at 0.25, the finished position is rounded, not the offset:
    // 0.25 - 0.5 = -0.25 gives 0, while rounding -0.5 to -1 first would leave a fraction.
    for (auto c : std::vector<Case>{
             {DisplaySide::right, fullHD, reference, std::nullopt, {2560, 180}},
             {DisplaySide::right, fullHD, reference, 2000, {2560, 1416}}, // 24 points stay shared
             {DisplaySide::right, fullHD, reference, -5000, {2560, -1056}},
             {DisplaySide::right, fullHD, reference, 100, {2560, 100}},
             {DisplaySide::left, fullHD, reference, std::nullopt, {-1920, 180}},
             {DisplaySide::above, fullHD, reference, 3000, {2536, -1080}},
             {DisplaySide::above, fullHD, reference, std::nullopt, {320, -1080}},
             {DisplaySide::below, fullHD, reference, -1920, {-1896, 1440}},
             // The reference does not start at the origin: offsets run from its start.
             {DisplaySide::below, fullHD, rect(100, -50, 2560, 1440), 0, {100, 1390}},
             {DisplaySide::left, fullHD, rect(100, -50, 2560, 1440), 10, {-1820, -40}},
             // A reference only 10 points tall shares 10 points, not 24.
             {DisplaySide::right, fullHD, rect(0, 0, 2560, 10), 5000, {2560, 0}},
             {DisplaySide::right, fullHD, rect(0, 0, 2560, 10), -5000, {2560, -1070}},
             // Centring rounds halves away from zero, whole positions only.
             {DisplaySide::below, {25, 10}, rect(0, 0, 50, 10), std::nullopt, {13, 10}},
             {DisplaySide::below, {125, 10}, rect(0, 0, 100, 10), std::nullopt, {-13, 10}},
             {DisplaySide::below, {101, 10}, rect(0.25, 0, 100, 10), std::nullopt, {0, 10}},
             // Extreme offsets are clamped, not overflowed.
             {DisplaySide::right, fullHD, reference, maxInt, {2560, 1416}},
             {DisplaySide::right, fullHD, reference, minInt, {2560, -1056}},
         })
        EXPECT_EQ(c.side.origin(c.size, c.beside, c.offset), c.origin) << c.side.rawValue();
}

TEST(DisplaySide, OffsetAndNudging) {
    const DisplaySide right = DisplaySide::right, below = DisplaySide::below;
    EXPECT_EQ(right.offset({2560, 180}, reference), 180);
    // Below a reference the offset is read from x, and halves round away from zero in both
    // directions: -12.5 gives -13 and 12.5 gives 13.
    EXPECT_EQ(below.offset({-12.5, 1440}, reference), -13);
    EXPECT_EQ(below.offset({12.5, 1440}, rect(0.0, 0, 1, 1)), 13);
    // Hostile coordinates saturate instead of overflowing the conversion.
    EXPECT_EQ(below.offset({1e300, 0}, reference), maxInt);
    EXPECT_EQ(below.offset({-1e300, 0}, reference), minInt);
    // NaN has no nearest integer, and converting it directly would be undefined behaviour, so it
    // maps to 0.
    EXPECT_EQ(roundedPoints(std::numeric_limits<double>::quiet_NaN()), 0);
    // This double is exactly the smallest 64-bit integer, so it must convert as it is; the
    // saturation check may not shut it out or go past it.
    EXPECT_EQ(roundedPoints(-9223372036854775808.0), minInt);

    // Flush with the right edge of the reference at x = 2560 and centred, so its current offset is
    // 180 and a step of 8 gives 188.
    const Rect placed = rect(2560, 180, 1920, 1080);
    EXPECT_EQ(right.nudgedOffset(placed, reference, 8), 188);
    EXPECT_EQ(right.nudgedOffset(placed, reference, -8), 172);
    // Part of the step is taken up to the clamp; at the clamp the step does nothing.
    EXPECT_EQ(right.nudgedOffset(rect(2560, 1410, 1920, 1080), reference, 8), 1416);
    EXPECT_EQ(right.nudgedOffset(rect(2560, 1416, 1920, 1080), reference, 8), std::nullopt);
    EXPECT_EQ(right.nudgedOffset(rect(2560, 1416, 1920, 1080), reference, -8), 1408);
    EXPECT_EQ(right.nudgedOffset(rect(2560, -1056, 1920, 1080), reference, -8), std::nullopt);
    // Adding the whole step to -1056 would overflow a signed 64-bit integer; the answer must be
    // the same as for a small step at the clamp.
    EXPECT_EQ(right.nudgedOffset(rect(2560, -1056, 1920, 1080), reference, minInt), std::nullopt);
    EXPECT_EQ(right.nudgedOffset(rect(2560, 1416, 1920, 1080), reference, maxInt), std::nullopt);
    // Not on this side of the reference, beyond the clamp, or off the whole-point grid.
    EXPECT_EQ(right.nudgedOffset(rect(2600, 180, 1920, 1080), reference, 8), std::nullopt);
    EXPECT_EQ(DisplaySide(DisplaySide::left).nudgedOffset(placed, reference, 8), std::nullopt);
    // An offset of 1500 already lies past the limit of 1416, so even a step back towards the valid
    // range is refused.
    EXPECT_EQ(right.nudgedOffset(rect(2560, 1500, 1920, 1080), reference, -8), std::nullopt);
    EXPECT_EQ(right.nudgedOffset(rect(2560, 180.5, 1920, 1080), reference, 8), std::nullopt);
}

TEST(DisplaySide, SideOfAFrame) {
    struct Case {
        Rect frame;
        DisplaySide side;
    };
    // In the diagonal cases the centres lie 2560 points apart across and 1440 down. Measured
    // against sizes of 2560 and 1440 these distances are equal, so the tie rule decides.
    // Coinciding centres are also a tie, with no direction to follow, and give right.
    for (auto c : std::vector<Case>{
             {rect(2560, 180, 1920, 1080), DisplaySide::right},
             {rect(-1920, 180, 1920, 1080), DisplaySide::left},
             {rect(320, -1080, 1920, 1080), DisplaySide::above},
             {rect(320, 1440, 1920, 1080), DisplaySide::below},
             // Diagonal at equal normalised distance: horizontal wins.
             {rect(2560, 1440, 2560, 1440), DisplaySide::right},
             {rect(-2560, -1440, 2560, 1440), DisplaySide::left},
             {rect(0, 0, 2560, 1440), DisplaySide::right}, // same centre
         })
        EXPECT_EQ(DisplaySide(c.frame, reference), c.side) << c.frame.minX() << "," << c.frame.minY();
    // Empty frames are measured with a floor of one point.
    EXPECT_EQ(DisplaySide(rect(0, -5, 0, 0), rect(0, 0, 0, 0)), DisplaySide::above);
}

TEST(PlacementDraft, StoresTheClampedOrCentringOffset) {
    const PlacementDraft centred(DisplaySide::right, fullHD, reference, std::nullopt);
    EXPECT_EQ(centred.frame, rect(2560, 180, 1920, 1080));
    // The draft holds the resolved number and not the request, so a centred draft reports 180
    // although no offset was passed.
    EXPECT_EQ(centred.offset, 180);
    const PlacementDraft clamped(DisplaySide::right, fullHD, reference, 2000);
    EXPECT_EQ(clamped.frame.origin, (Point{2560, 1416}));
    EXPECT_EQ(clamped.offset, 1416);
    // Asking for 2000 or for 1416 ends in the same placement, so the two drafts compare equal; the
    // original request leaves no trace.
    EXPECT_EQ(clamped, PlacementDraft(DisplaySide::right, fullHD, reference, 1416));
    EXPECT_NE(clamped, centred);
    EXPECT_NE(PlacementDraft(DisplaySide::above, fullHD, reference, 0),
              PlacementDraft(DisplaySide::below, fullHD, reference, 0));
}

TEST(PlacementDraft, Alignment) {
    using A = PlacementDraft::Alignment;
    const PlacementDraft draft(DisplaySide::right, fullHD, reference, 100);
    // Each alignment replaces the draft's offset of 100 and returns a new draft, so the same
    // starting draft serves all three checks.
    EXPECT_EQ(draft.aligned(A::start, reference).frame.origin, (Point{2560, 0}));
    EXPECT_EQ(draft.aligned(A::center, reference).offset, 180);
    auto end = draft.aligned(A::end, reference);
    // The end offset is the reference's length minus the display's: 1440 - 1080 = 360.
    EXPECT_EQ(end.offset, 360);
    EXPECT_EQ(end.frame.maxY(), reference.maxY());

    // Wider than its reference: the end offset is negative, right edges flush.
    const Rect narrow = rect(100, 0, 1920, 1080);
    for (auto side : {DisplaySide::above, DisplaySide::below}) {
        auto wide = PlacementDraft(side, {2560, 1440}, narrow, 0).aligned(A::end, narrow);
        // 1920 - 2560 = -640, which is well inside the clamp and so is kept whole.
        EXPECT_EQ(wide.offset, -640);
        EXPECT_EQ(wide.frame.maxX(), narrow.maxX());
        EXPECT_EQ(wide.side, side);
    }
    // The end offset of a fractional size is rounded.
    auto odd = PlacementDraft(DisplaySide::left, {100, 10.5}, rect(0, 0, 50, 20), 0)
                   .aligned(A::end, rect(0, 0, 50, 20));
    EXPECT_EQ(odd.offset, 10); // 9.5 rounds to 10
}

TEST(PlacementDraft, OverlapsNeedANonEmptyIntersection) {
    const PlacementDraft draft(DisplaySide::right, fullHD, reference,
                               std::nullopt);                              // (2560, 180, 1920, 1080)
    EXPECT_FALSE(draft.overlaps(std::vector{reference}));                  // shares an edge
    EXPECT_FALSE(draft.overlaps(std::vector{rect(4480, 1260, 100, 100)})); // touches a corner
    EXPECT_FALSE(draft.overlaps(std::vector<Rect>{}));
    // One overlapping frame in the list is enough. The draft ends at x = 4480 and y = 1260, so the
    // second frame, starting at (4479, 1259), shares a single point square with it, while the
    // first lies clear to the right.
    EXPECT_TRUE(draft.overlaps(std::vector{rect(5000, 0, 10, 10), rect(4479, 1259, 100, 100)}));
    EXPECT_TRUE(draft.overlaps(std::vector{rect(0, 0, 10000, 10000)}));
    // This frame lies within the draft's bounds but has no width, so the intersection has no area
    // and does not count.
    EXPECT_FALSE(draft.overlaps(std::vector{rect(3000, 500, 0, 100)})); // an empty frame
}

TEST(Arrangement, Keys) {
    const std::string a = "0A1B2C3D-0000-4000-8000-00000000ABCD", b = "F0000000-0000-4000-8000-000000000001";
    // The identifiers are sorted before joining, so the same set of displays gives one key
    // whatever order they are listed in.
    EXPECT_EQ(Arrangement::topologyKey({b, a}), a + "," + b);
    EXPECT_EQ(Arrangement::topologyKey({}), "");
    EXPECT_EQ(Arrangement::topologyKey({a}), a);

    // The remembered key carries sizes but no positions: b sits at x = -1920, and that appears
    // nowhere in the text.
    EXPECT_EQ(Arrangement::rememberedKey({{b, rect(-1920, 0, 1920, 1080)}, {a, reference}}),
              a + ":2560x1440," + b + ":1920x1080");
    EXPECT_EQ(Arrangement::rememberedKey({{a, reference}}), std::nullopt);
    EXPECT_EQ(Arrangement::rememberedKey({}), std::nullopt);
    // One unusable size voids the whole key, even though the other display is valid. Fractional,
    // zero, negative, infinite and NaN sizes all count as unusable.
    for (auto bad : {rect(0, 0, 1512.5, 982), rect(0, 0, 0, 1080), rect(0, 0, 1920, 0),
                     rect(0, 0, -1920, 1080), rect(0, 0, std::numeric_limits<double>::infinity(), 1080),
                     rect(0, 0, std::numeric_limits<double>::quiet_NaN(), 1080)})
        EXPECT_EQ(Arrangement::rememberedKey({{a, reference}, {b, bad}}), std::nullopt) << bad.width();
    // Whole sizes beyond the integer range are written in full, never narrowed.
    EXPECT_EQ(Arrangement::rememberedKey({{a, rect(0, 0, 1e20, 1)}, {b, rect(0, 0, 1, 1)}}),
              a + ":100000000000000000000x1," + b + ":1x1");
    // Entries are sorted as whole texts, not by UUID: "0" sorts before ":".
    EXPECT_EQ(Arrangement::rememberedKey({{"A", rect(0, 0, 1, 1)}, {"A0", rect(0, 0, 2, 2)}}),
              "A0:2x2,A:1x1");
}

TEST(Arrangement, RestoreMovesOnlyAnAnchoredArrangementOfTheSameDisplays) {
    using O = Arrangement::Origins;
    const O current = {{"A", {0, 0}}, {"B", {2560, 0}}, {"C", {-1920, 200}}};
    const O saved = {{"A", {0, 0}}, {"B", {0, -1440}}, {"C", {-1920, 200}}};
    // A and C already stand where they were saved, so only B is returned.
    EXPECT_EQ(Arrangement::restoreMoves(current, saved), (O{{"B", {0, -1440}}}));
    EXPECT_TRUE(Arrangement::restoreMoves(current, current).empty()); // already in place

    // Any saved display may sit at the origin.
    EXPECT_EQ(Arrangement::restoreMoves(current, O{{"A", {100, 0}}, {"B", {0, 0}}, {"C", {-1920, 200}}}),
              (O{{"A", {100, 0}}, {"B", {0, 0}}}));
    // Every saved origin here is shifted by one point, so no display sits at (0, 0). Without that
    // anchor nothing is moved.
    EXPECT_TRUE(
        Arrangement::restoreMoves(current, O{{"A", {1, 0}}, {"B", {2561, 0}}, {"C", {-1919, 200}}}).empty());
    // The saved and current sets must match exactly: C is absent here, the next case adds D, and
    // the one after swaps C for D, keeping the count at three.
    EXPECT_TRUE(Arrangement::restoreMoves(current, O{{"A", {0, 0}}, {"B", {0, -1440}}}).empty());
    EXPECT_TRUE(
        Arrangement::restoreMoves(current, O{{"A", {0, 0}}, {"B", {0, -1440}}, {"C", {1, 1}}, {"D", {9, 9}}})
            .empty());
    EXPECT_TRUE(
        Arrangement::restoreMoves(current, O{{"A", {0, 0}}, {"B", {0, -1440}}, {"D", {1, 1}}}).empty());
    EXPECT_TRUE(Arrangement::restoreMoves(O{{"A", {5, 5}}}, O{{"A", {0, 0}}}).empty()); // a single display
    EXPECT_TRUE(Arrangement::restoreMoves({}, {}).empty());
}

TEST(Arrangement, SnapshotKeepsAtLeastTwoDisplays) {
    using O = Arrangement::Origins;
    const O three = {{"A", {0, 0}}, {"B", {2560, 0}}, {"C", {-1920, 200}}};
    EXPECT_EQ(Arrangement::snapshot(three, {"C"}), (O{{"A", {0, 0}}, {"B", {2560, 0}}}));
    // Excluding a display that isn't present, such as Z, has no effect.
    EXPECT_EQ(Arrangement::snapshot(three, {"C", "Z"}), (O{{"A", {0, 0}}, {"B", {2560, 0}}}));
    EXPECT_EQ(Arrangement::snapshot(three, {}), three);
    // Leaving out B and C keeps only A, and a single display makes no arrangement worth saving, so
    // there is no snapshot.
    EXPECT_EQ(Arrangement::snapshot(three, {"B", "C"}), std::nullopt);
    EXPECT_EQ(Arrangement::snapshot({}, {}), std::nullopt);
}

TEST(RetryBudget, CountsFailuresPerKeyUpToTheLimit) {
    RetryBudget budget(3);
    EXPECT_EQ(budget.limit(), 3);
    EXPECT_TRUE(budget.allows("A"));
    budget.recordFailure("A");
    budget.recordFailure("A");
    EXPECT_TRUE(budget.allows("A"));
    budget.recordFailure("A");
    EXPECT_FALSE(budget.allows("A"));
    EXPECT_TRUE(budget.allows("B"));
    budget.reset("A");
    EXPECT_TRUE(budget.allows("A"));

    // A was reset above, so it needs three new failures to run out again, just like B.
    for (int i = 0; i < 3; ++i) {
        budget.recordFailure("A");
        budget.recordFailure("B");
    }
    // Counts for keys outside the list are dropped. A starts afresh, while B stays exhausted
    // because being kept does not reset it.
    budget.keep({"B", "C"});
    EXPECT_TRUE(budget.allows("A")); // forgotten: no longer connected
    EXPECT_FALSE(budget.allows("B"));

    // With a limit of 0 the first attempt is already refused, before any failure is recorded.
    EXPECT_FALSE(RetryBudget(0).allows("A"));
    RetryBudget unlimited(maxInt);
    for (int i = 0; i < 5; ++i)
        unlimited.recordFailure("A");
    EXPECT_TRUE(unlimited.allows("A"));
}
