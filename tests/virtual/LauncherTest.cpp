/*
 * Checks what is handed to the host of a virtual display, and what happens when no helper can be
 * started. The first test compares a spec with the descriptor and settings derived from it; the
 * second runs an enable against a launcher without a program.
 */
#include "engine/virtual/VirtualHiDPI.h"
#include "virtual/VirtualFixture.h"

using namespace veluna;
using namespace veluna::test;

namespace {

TEST(VirtualDisplaySpecDescriptor, IsWhatTheHostCreates) {
    VirtualDisplaySpec spec{"Wren (Veluna)",
                            9,
                            {600, 340},
                            {0.64, 0.33},
                            {0.3, 0.6},
                            {0.15, 0.06},
                            {0.3127, 0.329},
                            {{1920, 1080}, {2560, 1080}, {1280, 1440}},
                            75};
    auto d = spec.descriptor();
    EXPECT_EQ(d.vendorID, 0x5645u);
    EXPECT_EQ(d.productID, 0x4C55u);
    EXPECT_EQ(d.serialNumber, 9u);
    // Twice the largest width and twice the largest height: 2 * 2560 from the second mode and 2 *
    // 1440 from the third.
    EXPECT_EQ((std::array{d.maxPixelsWide, d.maxPixelsHigh}),
              (std::array{5120u, 2880u})); // sides of different modes
    EXPECT_EQ(d.whitePoint, (platform::Chromaticity{0.3127, 0.329}));
    auto s = spec.settings();
    EXPECT_EQ(s.hiDPI, 1u);
    ASSERT_EQ(s.modes.size(), 3u);
    // Unlike the maximum above, the modes are not doubled.
    EXPECT_EQ(s.modes[1], (platform::VirtualDisplayMode{2560, 1080, 75}));
}

class Launch : public VirtualFixture {};

TEST_F(Launch, AHelperThatCannotBeStartedFailsTheEnableBeforeItReturns) {
    HelperLauncher noProgram(scheduler, std::nullopt);
    auto engine = VirtualHiDPI::make(system, scheduler, noProgram, profiles());
    std::optional<VirtualHiDPI::Result> result;
    engine->enable(physical(kCorvid), Rung{1920, 1080}, {}, {}, {}, [&](auto r) { result = r; });
    // The scheduler has not run, so the report must have come from inside enable.
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, (VirtualHiDPI::Result{std::unexpected(
                           VirtualHiDPI::Error::of(VirtualHiDPI::Error::Kind::creationFailed))}));
    EXPECT_TRUE(engine->pending().empty());
    EXPECT_TRUE(engine->virtualIDs().empty());
}

} // namespace
