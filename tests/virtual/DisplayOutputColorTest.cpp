/*
 * Checks how the signal format a monitor receives is chosen, applied and put back. The first two
 * tests feed plain lists to the choosing functions. The others run against a simulated world of
 * three displays, whose formats are read and changed through the platform. Each of those starts
 * from a fresh world in which display 2 runs its first format, so the steps inside one test build
 * on each other and their order matters.
 */
#include "engine/virtual/DisplayOutputColor.h"
#include "virtual/VirtualFixture.h"

using namespace veluna;
using namespace veluna::test;
using DisplayOutputColor::Format;
using DisplayOutputColor::Result;

namespace {

// Members are in the order of bit depth, range, transfer function and pixel encoding, as in the
// world below: k10YCbCr is 10 bits, range 0, transfer function 0, encoding 2.
constexpr Format k8Limited{8, 0, 0, 0}, k10Full{10, 1, 0, 0}, k12Full{12, 1, 0, 0}, k12FullB{12, 1, 0, 0},
    k17Full{17, 1, 0, 0}, k6Full{6, 1, 0, 0}, k10FullHDR{10, 1, 16, 0}, k10YCbCr{10, 0, 0, 2};

TEST(OutputFormatChoice, PrefersTheDeepestFullRangeRGBOfTheSameTransferFunction) {
    struct Case {
        std::vector<Format> offered;
        std::uint32_t tf;
        std::optional<Format> best;
    };
    // The row asking for transfer function 16 holds two formats of equal depth and range, so only
    // the transfer function can decide. The last row has nothing that is both full-range and RGB,
    // which must give no value rather than the nearest format.
    for (const auto& c :
         {Case{{k8Limited, k10Full, k12Full}, 0, k12Full},
          Case{{k17Full, k6Full, k10Full}, 0, k10Full}, // 17 and 6 bits are never chosen
          Case{{k17Full, k6Full}, 0, std::nullopt}, Case{{k10Full, k10FullHDR}, 16, k10FullHDR},
          Case{{k8Limited, k10YCbCr}, 0, std::nullopt}}) {
        EXPECT_EQ(Format::bestFullRangeRGB(c.offered, c.tf), c.best);
    }
    // On equal depth the first in list order wins.
    std::vector<Format> twin{{12, 1, 0, 0}, k12FullB};
    twin[1].bitDepth = 12;
    EXPECT_EQ(Format::bestFullRangeRGB(twin, 0), twin[0]);
}

TEST(OutputFormatChoice, PreservesTheFormatWithoutAFullRangeAlternative) {
    // The old format is still offered here, yet it loses to 10-bit full range: keeping it is only
    // the second choice.
    EXPECT_EQ(Format::preferred(std::vector{k8Limited, k10Full}, k8Limited), k10Full);
    // k8Limited is RGB but not full range, so there is no upgrade and the old format stays.
    EXPECT_EQ(Format::preferred(std::vector{k8Limited, k10YCbCr}, k10YCbCr), k10YCbCr);
    // Not offered as it was: the deepest like it.
    EXPECT_EQ(Format::preferred(std::vector{Format{8, 0, 0, 2}, Format{12, 0, 0, 2}}, k10YCbCr),
              (Format{12, 0, 0, 2}));
    // The remaining format has encoding 0 and the old one 2, so nothing counts as like it and
    // there is no answer.
    EXPECT_EQ(Format::preferred(std::vector{k8Limited}, k10YCbCr), std::nullopt);
}

// Display 1 lists no formats, display 2 runs index 0 of its three, and display 3 offers one but
// has -1 as its active index, so none is current there. The tests refer to the displays by these
// ids.
constexpr std::string_view kFormatsWorld = R"({"displays": [
  {"id": 1, "uuid": "11111111-0000-4000-8000-000000000001", "name": "Panel", "vendor": 1, "model": 1,
   "serial": 0, "builtin": true, "sizeInMillimeters": [300, 200], "origin": {"x": 0, "y": 0}, "currentMode": 1,
   "modes": [{"ioModeID": 1, "width": 1512, "height": 982, "pixelWidth": 3024, "pixelHeight": 1964, "refreshRate": 120}]},
  {"id": 2, "uuid": "22222222-0000-4000-8000-000000000002", "name": "Wren 27", "vendor": 2, "model": 2,
   "serial": 2, "sizeInMillimeters": [600, 340], "origin": {"x": 1512, "y": 0}, "currentMode": 1,
   "modes": [{"ioModeID": 1, "width": 2560, "height": 1440, "pixelWidth": 2560, "pixelHeight": 1440, "refreshRate": 60},
             {"ioModeID": 2, "width": 1920, "height": 1080, "pixelWidth": 1920, "pixelHeight": 1080, "refreshRate": 60}],
   "outputFormats": [{"bitDepth": 8, "range": 0, "transferFunction": 0, "pixelEncoding": 0},
                     {"bitDepth": 10, "range": 1, "transferFunction": 0, "pixelEncoding": 0},
                     {"bitDepth": 12, "range": 1, "transferFunction": 0, "pixelEncoding": 0}],
   "activeOutputFormat": 0},
  {"id": 3, "uuid": "33333333-0000-4000-8000-000000000003", "name": "Kite 24", "vendor": 3, "model": 3,
   "serial": 3, "sizeInMillimeters": [530, 300], "origin": {"x": 4072, "y": 0}, "currentMode": 1,
   "modes": [{"ioModeID": 1, "width": 1920, "height": 1080, "pixelWidth": 1920, "pixelHeight": 1080, "refreshRate": 60}],
   "outputFormats": [{"bitDepth": 8, "range": 1, "transferFunction": 0, "pixelEncoding": 0}],
   "activeOutputFormat": -1}
]})";

// The library as it would answer with another format count.
class CountOf final : public platform::OutputFormats {
public:
    // Keeps only a reference, so the wrapped library must outlive this object.
    CountOf(platform::OutputFormats& inner, std::int32_t count) : inner_(inner), count_(count) {}
    std::expected<std::int32_t, platform::ErrorCode> outputModeCount(platform::DisplayID,
                                                                     std::int32_t) const override {
        return count_;
    }
    std::expected<platform::OutputModes, platform::ErrorCode>
    outputModes(platform::DisplayID d, std::int32_t m, std::int32_t cap) const override {
        // The list itself stays the real one, so a refusal in the test is due to the count.
        return inner_.outputModes(d, m, cap);
    }
    platform::ErrorCode configureOutputMode(platform::ConfigRef c, platform::DisplayID d,
                                            const platform::OutputFormat& f) override {
        return inner_.configureOutputMode(c, d, f);
    }

private:
    platform::OutputFormats& inner_;
    std::int32_t count_;
};

class OutputColor : public VirtualFixture {
public:
    OutputColor() : VirtualFixture(worldFrom(kFormatsWorld)) {}
    // True when no configuration can be begun. One that does open is cancelled at once, so that it
    // is not left open for later steps. The attempt also uses up a pending begin fault.
    bool configurationsBlocked() {
        auto c = system.displays->beginConfiguration();
        if (c) system.displays->cancelConfiguration(*c);
        return !c;
    }
};

TEST_F(OutputColor, FullRangeIsAppliedAtTheDeepestDepthAndThenLeftAlone) {
    EXPECT_EQ(DisplayOutputColor::preferFullRangeRGB(system, 2), Result::fullRangeRGB);
    EXPECT_EQ(DisplayOutputColor::current(system, 2), k12Full);
    // Already the best: no configuration at all (one would meet the fault).
    world->failNext(sim::World::Step::begin, platform::kErrorFailure);
    EXPECT_EQ(DisplayOutputColor::preferFullRangeRGB(system, 2), Result::fullRangeRGB);
    EXPECT_TRUE(configurationsBlocked());

    DisplayOutputColor::restore(system, k8Limited, 2);
    EXPECT_EQ(DisplayOutputColor::current(system, 2), k8Limited);
    DisplayOutputColor::restore(system, k10YCbCr, 2); // not offered: nothing
    EXPECT_EQ(DisplayOutputColor::current(system, 2), k8Limited);
}

TEST_F(OutputColor, DisplaysWithoutFormatsAreUnavailable) {
    auto mode = system.displays->currentMode(2).value();
    EXPECT_FALSE(DisplayOutputColor::formats(system, 1, system.displays->currentMode(1).value())); // built in
    EXPECT_FALSE(DisplayOutputColor::formats(system, 99, mode)); // not a display
    // Display 2 really has three formats; a reported count of 0 or 129 is enough to make the whole
    // list unavailable.
    for (std::int32_t count : {0, 129}) {
        CountOf library(*system.outputFormats, count);
        // A copy of the platform, so exchanging its library pointer leaves the fixture's own
        // untouched.
        auto s = system;
        s.outputFormats = &library;
        EXPECT_FALSE(DisplayOutputColor::formats(s, 2, mode)) << count;
        EXPECT_EQ(DisplayOutputColor::preferFullRangeRGB(s, 2), Result::unavailable) << count;
    }
    auto withoutLibrary = system;
    withoutLibrary.outputFormats = nullptr;
    EXPECT_EQ(DisplayOutputColor::preferFullRangeRGB(withoutLibrary, 2), Result::unavailable);
    // Without the library this does nothing. The result is read through the fixture's platform,
    // which can still see the formats.
    DisplayOutputColor::restore(withoutLibrary, k12Full, 2);
    EXPECT_EQ(DisplayOutputColor::current(system, 2), k8Limited);
    EXPECT_TRUE(DisplayOutputColor::setMode(withoutLibrary, modeWithID(2, 2), 2, 2)); // modes still switch
}

TEST_F(OutputColor, NoActiveFormatMeansNoCurrentAndNoFormatChange) {
    auto list = DisplayOutputColor::formats(system, 3, system.displays->currentMode(3).value());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->list.size(), 1u);
    EXPECT_FALSE(list->active);
    EXPECT_FALSE(DisplayOutputColor::current(system, 3));
    // Display 3 does offer 8-bit full-range RGB; the missing active format makes the answer
    // unavailable rather than fullRangeRGB.
    EXPECT_EQ(DisplayOutputColor::preferFullRangeRGB(system, 3), Result::unavailable);
}

TEST_F(OutputColor, AModeChangeKeepsTheFormatAndDoesNotDependOnIt) {
    // The monitor starts at 8-bit limited range, whose preferred form among the three formats is
    // 12-bit full range, so the switch to mode 2 raises the signal as well.
    EXPECT_TRUE(DisplayOutputColor::setMode(system, modeWithID(2, 2), 2, 2));
    EXPECT_EQ(system.displays->currentMode(2)->ioDisplayModeID, 2);
    EXPECT_EQ(DisplayOutputColor::current(system, 2), k12Full); // the preferred form of the old one

    // The combined configuration fails once: the mode alone is tried again.
    DisplayOutputColor::restore(system, k8Limited, 2);
    // Complete fails for the combined attempt and works for the second, which carries no format:
    // mode 1 arrives while the signal remains 8-bit limited instead of rising to 12 bits.
    world->failNext(sim::World::Step::complete, platform::kErrorCannotComplete);
    EXPECT_TRUE(DisplayOutputColor::setMode(system, modeWithID(2, 1), 2, 2));
    EXPECT_EQ(system.displays->currentMode(2)->ioDisplayModeID, 1);
    EXPECT_EQ(DisplayOutputColor::current(system, 2), k8Limited);
}

} // namespace
