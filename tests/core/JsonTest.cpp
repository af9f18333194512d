/*
 * Exercises the JSON layer from three sides: records that list their fields are encoded and
 * decoded, decoding faults are reported by path, and damaged text is read with the bad values
 * marked in place. decodeText() refuses the whole text at a fault, while parseMarking() keeps the
 * rest and markedIn() then gives the path of a marked value. Inner and Outer supply the nested,
 * optional, signed and unsigned members that the paths and range checks need.
 */
#include <gtest/gtest.h>

#include <optional>

#include "core/Json.h"

using namespace veluna;

namespace {
struct Inner {
    std::int32_t n = 0;
    bool operator==(const Inner&) const = default;
    static constexpr auto jsonFields() { return std::tuple{json::field("n", &Inner::n)}; }
};
struct Outer {
    std::string name;
    // A missing key leaves this empty and is no fault, but a value of the wrong type is one, as
    // the "big" case below shows.
    std::optional<double> scale;
    std::vector<Inner> items;
    std::uint32_t id = 0;
    bool operator==(const Outer&) const = default;
    // Each key is paired with its member by hand. A new member needs an entry here to survive a
    // round trip, and the defaulted comparison then notices if it is lost.
    static constexpr auto jsonFields() {
        return std::tuple{json::field("name", &Outer::name), json::field("scale", &Outer::scale),
                          json::field("items", &Outer::items), json::field("id", &Outer::id)};
    }
};
} // namespace

TEST(Json, RecordRoundTripsAndLeavesAbsentOptionalsOut) {
    // The id 4000000000 is above the signed 32-bit limit of 2147483647 but fits the unsigned
    // member, so a detour through a signed type would show.
    Outer o{"a", std::nullopt, {{1}, {-2}}, 4000000000u};
    auto text = json::encodeText(o);
    EXPECT_EQ(text.find("scale"), std::string::npos);
    EXPECT_EQ(json::decodeText<Outer>(text), o);
    o.scale = 0.5;
    EXPECT_EQ(json::decodeText<Outer>(json::encodeText(o)), o);
}

TEST(Json, DecodingNamesThePathOfTheFirstFault) {
    struct Case {
        const char* text;
        const char* path;
    };
    // The numbers sit outside their types: 3000000000 exceeds a signed 32-bit n, and 4294967296 is
    // one more than the unsigned id can hold. An empty path stands for the root, both for a wrong
    // type there and for text that breaks off. Most rows omit the optional scale, which must not
    // count as the fault.
    for (auto c : std::initializer_list<Case>{
             {R"({"items":[],"id":1})", "name"},
             {R"({"name":"a","items":[{"n":1.5}],"id":1})", "items[0].n"},
             {R"({"name":"a","items":[{"n":3000000000}],"id":1})", "items[0].n"},
             {R"({"name":"a","items":[],"id":-1})", "id"},
             {R"({"name":"a","items":[],"id":4294967296})", "id"},
             {R"({"name":"a","items":{},"id":1})", "items"},
             {R"({"name":7,"items":[],"id":1})", "name"},
             {R"({"name":"a","scale":"big","items":[],"id":1})", "scale"},
             {R"([1,2])", ""},
             {R"({"name":)", ""},
         }) {
        auto r = json::decodeText<Outer>(c.text);
        ASSERT_FALSE(r) << c.text;
        EXPECT_EQ(r.error().path, c.path) << c.text << " -> " << r.error().describe();
    }
}

TEST(Json, IntegralFloatsAreIntegersAndUnknownKeysFollowTheOptions) {
    auto r = json::decodeText<Outer>(R"({"name":"a","items":[{"n":2.0}],"id":1,"extra":true})");
    ASSERT_TRUE(r);
    // The float 2.0 has no fraction and is accepted, where 1.5 was refused above. The unknown key
    // is ignored unless the options reject it.
    EXPECT_EQ(r->items[0].n, 2);
    auto strict = json::decodeText<Outer>(R"({"name":"a","items":[],"id":1,"extra":true})",
                                          {.rejectUnknownKeys = true});
    ASSERT_FALSE(strict);
    EXPECT_EQ(strict.error().path, "extra");
    EXPECT_FALSE(json::decodeText<std::int64_t>("1e300"));
    // This is 2^63, one past the largest int64. That limit rounds up to 2^63 as a double, so a
    // plain "not greater than" check on doubles would let the value through.
    EXPECT_FALSE(json::decodeText<std::int64_t>("9223372036854775808.0"));
    EXPECT_EQ(json::decodeText<std::int64_t>("-9223372036854775808"), INT64_MIN);
}

TEST(Json, FloatsAreWrittenInTheirShortestRoundTripForm) {
    for (auto [value, text] : std::initializer_list<std::pair<double, const char*>>{
             {223.366755637352, "223.366755637352"}, // the library's own writer gives 17 digits
             {0.1, "0.1"},
             {59.94, "59.94"},
             {1e300, "1e+300"},
             {5e-324, "5e-324"},
             {-0.0, "-0.0"},
         }) {
        EXPECT_EQ(json::encodeText(value), text);
        // The sign of -0.0 is pinned by the written text above, because -0.0 and 0.0 compare equal
        // here.
        EXPECT_EQ(json::decodeText<double>(text), value);
    }
}

TEST(Json, MarkingParseConfinesLexicalFaultsToTheirValue) {
    struct Case {
        std::string text;
        std::optional<std::string> marked; // the path found, nothing when the text is clean
    };
    // The value 1e400 overflows a double and is marked, while 1e-400 only underflows and counts as
    // clean. An escaped surrogate is accepted as a high and low pair, and marked when it stands
    // alone or in reverse order.
    for (const auto& c : std::vector<Case>{
             {R"({"a":[1,{"b":1e400}]})", "a[1].b"},
             {R"({"a":-1e400})", "a"},
             {R"({"a":1e-400,"b":"\ud83d\ude00 \u00e9"})", std::nullopt},
             {R"({"a":"\ud800"})", "a"},
             {R"({"a":"\udc00\ud800"})", "a"},
             {R"({"a":"x\ud800\u0041"})", "a"},
             {"{\"a\":\"\xC3\x28\"}", "a"},     // a lead byte without its continuation
             {"{\"a\":\"\xE0\x80\xAF\"}", "a"}, // an overlong form
             {"{\"a\":\"\xED\xA0\x80\"}", "a"}, // an encoded surrogate
             {"{\"a\":\"tab\tinside\"}", "a"},  // a raw control character
             {"{\"\xFF\":1,\"\xFE\":2}", "(a name that is not UTF-8)"},
             {R"({"a":"\"1e400\""})", std::nullopt}, // inside a string it is text
         }) {
        auto j = json::parseMarking(c.text);
        ASSERT_TRUE(j) << c.text;
        EXPECT_EQ(json::markedIn(*j), c.marked) << c.text;
    }
    // Two marked names stay two members; malformed structure still fails the whole text.
    EXPECT_EQ(json::parseMarking("{\"\xFF\":1,\"\xFE\":2}")->size(), 2u);
    // Here the closing brace is missing, and in the next text the string never ends. Neither fault
    // can be confined to one value.
    EXPECT_FALSE(json::parseMarking(R"({"a":1e400)"));
    EXPECT_FALSE(json::parseMarking(R"({"a":"\ud800)"));
}

// Every reader bounds how deeply values nest, so that no walk over what it read runs out of stack;
// in stored text a value too deep costs only itself.
TEST(Json, NestingBeyondTheBoundIsRefusedOrMarked) {
    auto nested = [](std::size_t levels, const std::string& inside = {}) {
        return std::string(levels, '[') + inside + std::string(levels, ']');
    };
    const std::size_t deep = 100000;
    // The bound itself is still allowed and one level more is refused, which fixes the limit
    // exactly.
    EXPECT_TRUE(json::parse(nested(json::kMaxDepth)));
    auto refused = json::parse(nested(json::kMaxDepth + 1));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "nested more than 64 levels deep");
    EXPECT_FALSE(json::parse(R"({"a":)" + nested(deep) + "}"));

    struct Case {
        std::string text;
        std::optional<std::string> marked;
        json::Json after = nullptr; // the member "c" that follows the deep one, kept as it is
    };
    // The path of the first value past the bound, `levels` below `path`.
    auto past = [](std::string path, std::size_t levels) {
        // The loop runs exactly `levels` times, so "b" with 2 gives "b[0][0]".
        while (levels-- > 0)
            path += "[0]";
        return path;
    };
    // A bare array is level 1 itself, so level 65 lies 64 steps below the root. Inside an object,
    // "b" is already level 2, and 63 steps reach the same level. The brackets within strings check
    // that skipping a deep value does not count them as structure.
    for (const auto& c : std::vector<Case>{
             {nested(json::kMaxDepth), std::nullopt},
             {nested(json::kMaxDepth + 1), past("", json::kMaxDepth)},
             {R"({"a":1,"b":)" + nested(deep) + R"(,"c":"]}["})", past("b", json::kMaxDepth - 1), "]}["},
             {R"({"b":)" + nested(deep, R"("]]}",{"x":[1]})") + R"(,"c":2})", past("b", json::kMaxDepth - 1),
              2},
         }) {
        auto j = json::parseMarking(c.text);
        // The text can be some 200000 characters long, so failures print only its start.
        ASSERT_TRUE(j) << c.text.substr(0, 80);
        EXPECT_EQ(json::markedIn(*j), c.marked) << c.text.substr(0, 80);
        if (!c.after.is_null()) {
            EXPECT_EQ(j->value("c", json::Json()), c.after);
        }
    }
    // A deep value is skipped but its brackets must still balance: here none is closed, and the
    // next text closes one too many.
    EXPECT_FALSE(json::parseMarking(std::string(deep, '[')));
    EXPECT_FALSE(json::parseMarking(R"({"a":)" + nested(deep) + "]}"));
}
