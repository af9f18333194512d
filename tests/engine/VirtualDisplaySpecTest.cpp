/*
 * Checks strict Base64 and the payload built on it, which carries a virtual display's description
 * as Base64 of JSON. A spec is encoded by payload() and read back by fromPayload(), which refuses
 * bad Base64, a wrong JSON shape or values outside the limits, each with its own message. The
 * remaining tests cover those limits and the derived pixel maximums.
 */
#include <gtest/gtest.h>

#include "core/Base64.h"
#include "engine/virtual/VirtualDisplaySpec.h"

using namespace veluna;

namespace {
// Fixes everything but the modes and the refresh rate, the two inputs the limits tests vary.
VirtualDisplaySpec spec(std::vector<Rung> modes, double refresh = 60) {
    return {
        "Studio 27 (Veluna)", 7,      {597.7, 336.2}, {0.64, 0.33}, {0.3, 0.6}, {0.15, 0.06}, {0.3127, 0.329},
        std::move(modes),     refresh};
}
} // namespace

TEST(Base64, EncodesAndDecodesStrictly) {
    EXPECT_EQ(base64::encode(toBytes("")), "");
    // One byte fills two characters and needs two "=", two bytes need one, and three bytes fill
    // the group of four exactly.
    EXPECT_EQ(base64::encode(toBytes("f")), "Zg==");
    EXPECT_EQ(base64::encode(toBytes("fo")), "Zm8=");
    EXPECT_EQ(base64::encode(toBytes("foo")), "Zm9v");
    EXPECT_EQ(base64::decode("Zm8="), toBytes("fo"));
    EXPECT_EQ(base64::decode("Zg=="), toBytes("f"));
    // Refused are missing, misplaced or excess padding, surrounding whitespace, joined encodings,
    // and characters outside the standard alphabet, including the URL-safe "-" and "_".
    for (auto bad : {"Zm8", "Zm8=\n", " Zm8=", "Zm=8", "Z===", "Zm8*", "Zg==Zg==", "Zm9v\n", "Zg=8", "Zm-_"})
        EXPECT_FALSE(base64::decode(bad)) << bad;
}

TEST(VirtualDisplaySpec, PayloadRoundTripsAndIsBase64OfItsJson) {
    auto s = spec({{1920, 1080}, {1280, 720}});
    auto payload = s.payload();
    ASSERT_TRUE(payload);
    auto json = base64::decode(*payload);
    ASSERT_TRUE(json);
    auto parsed = json::parse(toString(*json));
    ASSERT_TRUE(parsed);
    EXPECT_EQ((*parsed)["size"], json::Json::array({597.7, 336.2}));
    EXPECT_EQ((*parsed)["modes"][0], (json::Json{{"width", 1920}, {"height", 1080}}));
    // Members in their declared order, modes included: nothing sorts the keys.
    auto ordered = nlohmann::ordered_json::parse(toString(*json));
    std::vector<std::string> keys, modeKeys;
    for (const auto& [key, value] : ordered.items())
        keys.push_back(key);
    for (const auto& [key, value] : ordered["modes"][1].items())
        modeKeys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"name", "serial", "size", "red", "green", "blue", "white",
                                              "modes", "refresh"}));
    EXPECT_EQ(modeKeys, (std::vector<std::string>{"width", "height"}));
    EXPECT_EQ(VirtualDisplaySpec::fromPayload(*payload), s);
    // The payload must match to the last character; a trailing newline is not trimmed.
    EXPECT_FALSE(VirtualDisplaySpec::fromPayload(*payload + "\n"));
}

TEST(VirtualDisplaySpec, ARefusedPayloadSaysWhy) {
    EXPECT_EQ(VirtualDisplaySpec::fromPayload("not*base64").error(), "not base64");
    EXPECT_EQ(VirtualDisplaySpec::fromPayload(base64::encode(toBytes(R"({"name":"x"})"))).error(),
              "not a display description: serial: missing");
    // payload() does not check the limits, so a rate of 0.5 encodes and is refused only on
    // reading.
    EXPECT_EQ(VirtualDisplaySpec::fromPayload(*spec({{1280, 720}}, 0.5).payload()).error(),
              "modes or refresh rate outside the limits");
}

TEST(VirtualDisplaySpec, LimitsAreInclusiveAtBothEnds) {
    struct Case {
        std::vector<Rung> modes;
        double refresh;
        bool ok;
    };
    // Sits on two limits at once: 24 modes, each with the smallest side 1 and the largest 3072.
    // The 25 modes below have ordinary sizes, so only their number can fail.
    std::vector<Rung> many(24, Rung{1, 3072});
    std::vector<Rung> tooMany(25, Rung{100, 100});
    for (const auto& c : std::vector<Case>{{many, 60, true},
                                           {tooMany, 60, false},
                                           {{}, 60, false},
                                           {{{3073, 100}}, 60, false},
                                           {{{100, 3073}}, 60, false},
                                           {{{0, 100}}, 60, false},
                                           {{{100, -1}}, 60, false},
                                           {{{100, 100}}, 1, true},
                                           {{{100, 100}}, 1000, true},
                                           {{{100, 100}}, 0.5, false},
                                           {{{100, 100}}, 1000.5, false},
                                           {{{100, 100}}, std::nan(""), false}}) {
        EXPECT_EQ(spec(c.modes, c.refresh).withinLimits(), c.ok) << c.modes.size() << " " << c.refresh;
    }
}

TEST(VirtualDisplaySpec, MaximumPixelsTakeWidthAndHeightFromDifferentModes) {
    // The widest mode gives 2 x 1920 = 3840 and the tallest gives 2 x 1440 = 2880, though no
    // single mode is 1920 x 1440.
    auto s = spec({{1920, 1080}, {1280, 1440}});
    EXPECT_EQ(s.maxPixelsWide(), 3840);
    EXPECT_EQ(s.maxPixelsHigh(), 2880);
}

TEST(VirtualDisplaySpec, NonFiniteValuesCannotBeEncoded) {
    // JSON has no form for infinity, so there is no payload at all.
    auto s = spec({{100, 100}}, std::numeric_limits<double>::infinity());
    EXPECT_FALSE(s.payload());
}
