/*
 * Checks the small value records of the model: their labels, how rates become whole hundredths,
 * what counts as equal, and how they travel through JSON. Encoding and decoding are mostly tested
 * against each other, with literal JSON where the exact form matters. The tests share no state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/model/FavoriteMode.h"
#include "engine/model/ModeInfo.h"
#include "engine/model/PhysicalDisplay.h"

using namespace veluna;

// The expected text spells out the two UTF-8 bytes of U+00D7. The space after \x97 also ends the
// escape; a digit placed directly there would be read as part of it. Zero and negative sides are
// printed as they are.
TEST(Records, RungLabelUsesTheMultiplicationSign) {
    EXPECT_EQ((Rung{1920, 1080}.label()), "1920 \xC3\x97 1080");
    EXPECT_EQ((Rung{-5, 0}.label()), "-5 \xC3\x97 0");
}

// The rate is multiplied by 100 and rounded to the nearest integer: 143.856 gives 14385.6 and so
// 14386, and 0.005 gives 0.5 and so 1. Negative, non-finite and above-1000 rates give 0 and not an
// error.
TEST(Records, RefreshHundredths) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double rate;
        std::int64_t hundredths;
    };
    for (auto c : std::initializer_list<Case>{{60, 6000},
                                              {59.94, 5994},
                                              {143.856, 14386},
                                              {0, 0},
                                              {-0.0, 0},
                                              {1000, 100000},
                                              {1000.01, 0},
                                              {1000.5, 0},
                                              {59.999, 6000},
                                              {59.994, 5999},
                                              {nan, 0},
                                              {inf, 0},
                                              {-inf, 0},
                                              {-1, 0},
                                              {0.005, 1}})
        EXPECT_EQ(refreshHundredths(c.rate), c.hundredths) << c.rate;
    // 59.999 becomes 5999.9 and rounds to 6000, so two signatures can be equal although the raw
    // rates differ.
    EXPECT_EQ(ModeSignature::make(1920, 1080, 3840, 2160, 59.999),
              ModeSignature::make(1920, 1080, 3840, 2160, 60));
}

// The case name is the only recognised key of the object, and its payload sits under "_0".
TEST(Records, FavoriteModeJsonForms) {
    auto native = FavoriteMode::native({1920, 1080, 3840, 2160, 6000});
    auto virt = FavoriteMode::virtualSize({1600, 900});
    // Compares parsed values, so the order of keys in the literal does not matter. The text
    // comparison that follows does fix the order: height is written before width.
    EXPECT_EQ(
        json::encode(native),
        json::parse(
            R"({"native":{"_0":{"width":1920,"height":1080,"pixelWidth":3840,"pixelHeight":2160,"refreshHundredths":6000}}})")
            .value());
    EXPECT_EQ(json::encodeText(virt), R"({"virtual":{"_0":{"height":900,"width":1600}}})");
    EXPECT_EQ(json::decodeText<FavoriteMode>(json::encodeText(native)), native);
    // An unknown key beside the case name is ignored and does not count towards the one key
    // expected.
    EXPECT_EQ(json::decodeText<FavoriteMode>(R"({"virtual":{"_0":{"width":1600,"height":900}},"other":1})"),
              virt);
    // The second text has both case names with empty payloads. The error is still about the number
    // of keys, so that check comes before a payload is decoded.
    for (auto bad : {R"({})", R"({"native":{"_0":{}},"virtual":{"_0":{}}})"}) {
        auto r = json::decodeText<FavoriteMode>(bad);
        ASSERT_FALSE(r) << bad;
        EXPECT_EQ(r.error().message, "Invalid number of keys found, expected one.");
    }
    // A missing side gets no default value, and the payload is not accepted under a key other than
    // "_0".
    EXPECT_FALSE(json::decodeText<FavoriteMode>(R"({"virtual":{"_0":{"width":1600}}})"));
    EXPECT_FALSE(json::decodeText<FavoriteMode>(R"({"virtual":{"payload":{"width":1600,"height":900}}})"));
}

// Looser than equality: a and b differ in pixels and rate but share 1920 x 1080 points, so they
// match while a != b holds. A native and a virtual favourite of the same size do not match,
// whichever side is asked.
TEST(Records, FavoriteModeMatchesResolutionByCaseAndPointSize) {
    auto a = FavoriteMode::native({1920, 1080, 3840, 2160, 6000});
    auto b = FavoriteMode::native({1920, 1080, 1920, 1080, 14400});
    auto c = FavoriteMode::native({1920, 1200, 3840, 2400, 6000});
    auto v = FavoriteMode::virtualSize({1920, 1080});
    EXPECT_TRUE(a.matchesResolution(b));
    EXPECT_FALSE(a.matchesResolution(c));
    EXPECT_FALSE(a.matchesResolution(v));
    EXPECT_FALSE(v.matchesResolution(a));
    EXPECT_TRUE(v.matchesResolution(FavoriteMode::virtualSize({1920, 1080})));
    EXPECT_NE(a, b);
}

TEST(Records, ModeInfoIsVelunaOnlyWhenFewerPointsThanPixels) {
    // The extra parentheses are needed because the preprocessor would otherwise take the commas
    // inside the braces as separators between macro arguments.
    EXPECT_TRUE((ModeInfo{0, 1280, 720, 2560, 1440, 60, false, true}.isVeluna()));
    EXPECT_FALSE((ModeInfo{0, 2560, 1440, 2560, 1440, 60, true, true}.isVeluna()));
    EXPECT_FALSE((ModeInfo{0, 2560, 1440, 1280, 720, 60, false, true}.isVeluna()));
}

TEST(Records, PhysicalDisplayRoundTripsThroughJson) {
    // 4000000000 is above the signed 32-bit maximum of 2147483647, so a field or parser limited to
    // that range would not bring it back unchanged.
    PhysicalDisplay d{7,
                      "0A1B2C3D-0000-4000-8000-00000000ABCD",
                      "Studio 27",
                      2560,
                      1440,
                      143.856,
                      4000000000u,
                      12,
                      {597.7, 336.2}};
    auto text = json::encodeText(d);
    EXPECT_NE(text.find(R"("sizeInMillimeters":[597.7,336.2])"), std::string::npos) << text;
    auto back = json::decodeText<PhysicalDisplay>(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(json::encodeText(*back), text);
    EXPECT_FALSE(json::decodeText<PhysicalDisplay>(R"({"id":1})"));
}

// The comma in the searched text matters: "60," is not found in "60.0,", so a trailing fraction
// would fail the test.
TEST(Records, WholeNumbersAreWrittenInTheirShortestForm) {
    PhysicalDisplay d{1, "U", "N", 1920, 1080, 60, 1, 2, {600, 340}};
    auto text = json::encodeText(d);
    EXPECT_NE(text.find(R"("refreshRate":60,)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("sizeInMillimeters":[600,340])"), std::string::npos) << text;
    auto back = json::decodeText<PhysicalDisplay>(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->refreshRate, 60);
    EXPECT_EQ(back->sizeInMillimeters, (Size{600, 340}));
    EXPECT_EQ(json::encodeText(59.94), "59.94");
    // -0.0 == 0.0 is true, so comparing values could not reveal a lost sign; only signbit can.
    auto negativeZero = json::decodeText<double>(json::encodeText(-0.0));
    ASSERT_TRUE(negativeZero);
    EXPECT_TRUE(std::signbit(*negativeZero));
}
