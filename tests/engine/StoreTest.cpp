/*
 * Checks that display preferences survive conversion to and from JSON, and that a store built on
 * them reads and rewrites saved values without losing what the user had. The Store tests put a
 * Store over a CountingDefaults, seed raw JSON through setJson and then compare what the Store
 * returns with what the backend holds. Seeding goes straight to the inner backend, so the write
 * counts show only what the Store itself did. Expected counts accumulate within a test, which
 * makes the order of its steps matter.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "TestDefaults.h"
#include "core/StoredJson.h"
#include "engine/model/Store.h"

using namespace veluna;
using test::CountingDefaults;

namespace {
// Expected JSON is compared as parsed values, so spacing in a literal cannot make a test fail.
json::Json parsed(const std::string& text) {
    return json::Json::parse(text);
}
const std::string U = "37D8832A-2D66-02CA-B9F7-8F30A301B230";
const std::string V = "0B1D3F3E-0000-4000-8000-00000000000A";
} // namespace

TEST(DisplayPrefs, JsonOmitsAbsentFieldsAndRequiresOnlyEnabled) {
    DisplayPrefs prefs(true, Rung{1600, 900});
    EXPECT_EQ(json::encode(prefs), parsed(R"({"enabled":true,"rung":{"width":1600,"height":900}})"));

    auto minimal = json::decodeText<DisplayPrefs>(R"({"enabled":false})");
    ASSERT_TRUE(minimal);
    EXPECT_EQ(*minimal, DisplayPrefs(false));
    // A missing "enabled" or an unknown placement word fails the whole decode; the bad field is
    // not just dropped.
    EXPECT_FALSE(json::decodeText<DisplayPrefs>(R"({"rung":{"width":1,"height":1}})"));
    EXPECT_FALSE(json::decodeText<DisplayPrefs>(R"({"enabled":true,"placement":"behind"})"));

    // Uses values that a careless encoder could lose: negative numbers, a fractional rate, and a
    // restore flag of false, which must stay distinct from an absent one.
    DisplayPrefs full(false, Rung{1920, 1080}, -1920, 0);
    full.restoreVirtualHiDPIOnLaunch = false;
    full.nativeMode = ModeSignature::make(2560, 1440, 2560, 1440, 59.95);
    full.placement = DisplaySide::left;
    full.placementReference = V;
    full.placementOffset = -12;
    full.refreshRate = 59.94;
    auto text = json::encodeText(full);
    EXPECT_EQ(json::decodeText<DisplayPrefs>(text), full);
    EXPECT_EQ(parsed(text)["placement"], "left");
}

TEST(DisplayPrefs, RestoreAndRememberedModes) {
    struct Case {
        bool enabled;
        std::optional<bool> restore;
        bool expected;
    } cases[] = {
        {true, std::nullopt, true}, {true, true, true}, {true, false, false}, {false, std::nullopt, false}};
    // An absent restore flag follows enabled: true gives true, false gives false. An explicit
    // false wins even when the display is enabled.
    for (const auto& c : cases) {
        DisplayPrefs p(c.enabled);
        p.restoreVirtualHiDPIOnLaunch = c.restore;
        EXPECT_EQ(p.shouldRestoreVirtualHiDPI(), c.expected);
    }

    DisplayPrefs p(true, Rung{1600, 900}, 10, 20);
    p.refreshRate = 60;
    p.placement = DisplaySide::above;
    auto mode = ModeSignature::make(1920, 1080, 1920, 1080, 60);
    // Remembering a native mode turns the preference off and clears the rung and rate, while
    // position and placement stay. Remembering a virtual mode does the reverse and clears the
    // native mode, so the two kinds are not held together.
    p.rememberNativeMode(mode);
    EXPECT_FALSE(p.enabled);
    EXPECT_FALSE(p.rung);
    EXPECT_FALSE(p.refreshRate);
    EXPECT_EQ(p.nativeMode, mode);
    EXPECT_EQ(p.originX, 10);
    EXPECT_EQ(p.placement, DisplaySide::above);
    p.rememberVirtualMode(Rung{1280, 720}, 75);
    EXPECT_TRUE(p.enabled);
    EXPECT_EQ(p.rung, (Rung{1280, 720}));
    EXPECT_EQ(p.refreshRate, 75);
    EXPECT_FALSE(p.nativeMode);
}

TEST(DisplayPrefs, OriginOnlyWithinTheDisplayCoordinateRange) {
    EXPECT_EQ(DisplayPrefs(true, std::nullopt, -1920, 0).origin(), (DisplayOrigin{-1920, 0}));
    // An origin needs both coordinates, so x = 5 without y gives none.
    EXPECT_FALSE(DisplayPrefs(true, std::nullopt, 5).origin());
    // The range is that of a signed 32-bit integer: 2^31 = 2147483648 is one above the largest
    // value, and -2^31 - 1 is one below the smallest.
    EXPECT_FALSE(DisplayPrefs(true, std::nullopt, 0, std::int64_t(1) << 31).origin());
    EXPECT_FALSE(DisplayPrefs(true, std::nullopt, -(std::int64_t(1) << 31) - 1, 0).origin());
}

TEST(Store, ReadsTheStoredFormsOfOtherPrograms) {
    CountingDefaults d;
    d.setJson("displays",
              R"({")" + U + R"(":{"enabled":true,"rung":{"width":1920,"height":1080},"refreshRate":60}})");
    d.setJson("arrangements", R"({"K":{")" + U + R"(":{"x":0,"y":0},")" + V + R"(":{"x":2560,"y":0}}})");
    d.setJson("rememberedArrangements", R"({"R":{")" + U + R"(":{"x":0,"y":-1080}}})");
    d.setJson("builtinLooksLike", R"({"width":1512,"height":982})");
    // A favourite is stored as an object whose single key names its kind, with the size nested
    // under "_0". Changing that shape would make saved favourites unreadable.
    d.setJson("favoriteDisplayModes", R"({")" + U + R"(":[{"virtual":{"_0":{"width":1600,"height":900}}}]})");
    Store store(d);

    DisplayPrefs expected(true, Rung{1920, 1080});
    expected.refreshRate = 60;
    EXPECT_EQ(store.prefs(U), expected);
    EXPECT_FALSE(store.prefs(V));
    EXPECT_EQ(store.arrangement("K"), (Store::Origins{{U, {0, 0}}, {V, {2560, 0}}}));
    // Arrangements and remembered arrangements live under separate keys, so a name found in one is
    // not found in the other.
    EXPECT_FALSE(store.arrangement("R"));
    EXPECT_EQ(store.rememberedArrangement("R"), (Store::Origins{{U, {0, -1080}}}));
    EXPECT_EQ(store.builtinLooksLike(), (Rung{1512, 982}));
    EXPECT_EQ(store.favoriteModes(U), (std::unordered_set{FavoriteMode::virtualSize({1600, 900})}));
    EXPECT_TRUE(store.favoriteModes(V).empty());
    // Neither building the Store nor reading through it may write anything.
    EXPECT_TRUE(d.writes.empty());
}

TEST(Store, WritesRoundTripAndFollowTheRewriteRules) {
    CountingDefaults d;
    Store store(d);
    DisplayPrefs prefs(true, Rung{1600, 900});
    store.set(prefs, U);
    store.set(prefs, U); // an equal value is still written
    EXPECT_EQ(store.prefs(U), prefs);
    EXPECT_EQ(d.writes["displays"], 2);
    EXPECT_EQ(parsed(d.text("displays")),
              parsed(R"({")" + U + R"(":{"enabled":true,"rung":{"width":1600,"height":900}}})"));

    Store::Origins origins{{U, {0, 0}}, {V, {2560, 0}}};
    store.setArrangement(origins, "K");
    store.setArrangement(origins, "K");
    // Unlike preferences, an arrangement equal to the stored one is not written again. Moving V
    // from y = 0 to y = -200 is a real change and raises the count to 2.
    EXPECT_EQ(d.writes["arrangements"], 1);
    origins[V] = {2560, -200};
    store.setArrangement(origins, "K");
    EXPECT_EQ(d.writes["arrangements"], 2);
    EXPECT_EQ(store.arrangement("K"), origins);
    store.rememberArrangement(origins, "R");
    EXPECT_EQ(store.rememberedArrangement("R"), origins);
    EXPECT_FALSE(store.arrangement("R"));

    store.setBuiltinLooksLike(Rung{1512, 982});
    EXPECT_EQ(store.builtinLooksLike(), (Rung{1512, 982}));
    // Setting no value removes the key itself, so the backend has nothing left under it.
    store.setBuiltinLooksLike(std::nullopt);
    EXPECT_FALSE(d.inner.value("builtinLooksLike"));
    EXPECT_FALSE(store.builtinLooksLike());

    // A rate that is not finite cannot be written as JSON: nothing is written, the old value stays.
    DisplayPrefs bad = prefs;
    bad.refreshRate = std::nan("");
    store.set(bad, V);
    // The count is still 2 from the earlier writes of U: the refused write never reached the
    // backend, so U keeps its entry and V gains none.
    EXPECT_EQ(d.writes["displays"], 2);
    EXPECT_EQ(store.prefs(U), prefs);
    EXPECT_FALSE(store.prefs(V));
}

TEST(Store, FavouritesToggleAsASet) {
    CountingDefaults d;
    Store store(d);
    auto size = FavoriteMode::virtualSize({1600, 900});
    store.toggleFavoriteMode(size, U, false);
    EXPECT_EQ(store.favoriteModes(U).size(), 1u);
    store.toggleFavoriteMode(size, U, false);
    EXPECT_TRUE(store.favoriteModes(U).empty());
    // When the last favourite of a display goes, its entry goes too; an empty list under U would
    // show up here.
    EXPECT_EQ(d.text("favoriteDisplayModes"), "{}");

    // These three native modes share the size 1920 x 1080 but differ in rate, and the first also
    // in its pixel size, so they count as separate favourites.
    auto at75 = FavoriteMode::native(ModeSignature::make(1920, 1080, 3840, 2160, 75));
    auto other = FavoriteMode::native(ModeSignature::make(1920, 1080, 1920, 1080, 50));
    auto at60 = FavoriteMode::native(ModeSignature::make(1920, 1080, 1920, 1080, 60));
    store.toggleFavoriteMode(at75, U, false);
    store.toggleFavoriteMode(other, U, false);
    store.toggleFavoriteMode(size, U, false);
    store.toggleFavoriteMode(at60, U, true); // removes every native 1920 x 1080 instead of adding
    EXPECT_EQ(store.favoriteModes(U), (std::unordered_set{size}));
    // The same call now finds no native mode of that size, so it adds at60. The virtual favourite
    // is untouched both times.
    store.toggleFavoriteMode(at60, U, true);
    EXPECT_EQ(store.favoriteModes(U), (std::unordered_set{size, at60}));
}

// What the user saved survives an unreadable part of it: bad entries are skipped, a wholly
// unreadable value reads as empty, and whatever a write would drop is kept under the backup key.
// Both backends keep one contract.
TEST(Store, CorruptedValuesLoseOnlyWhatCannotBeRead) {
    // The text of one valid member without the outer braces, so that each case can place a broken
    // neighbour "X" beside it.
    const std::string good = R"(")" + U + R"(":{"enabled":true,"rung":{"width":1920,"height":1080}})";
    struct Case {
        const char* name;
        std::string json;
        // When set, this takes the place of the json text, which is then left empty.
        std::optional<QVariant> other = {}; // stored instead of the JSON data
        // False where the value as a whole cannot be read, so that even the entry for U is lost to
        // the reader.
        bool keepsGoodEntry = true;
    } cases[] = {
        {"bad placement", "{" + good + R"(,"X":{"enabled":true,"placement":"behind"}})"},
        {"missing enabled", "{" + good + R"(,"X":{"rung":{"width":1,"height":1}}})"},
        {"entry of the wrong type", "{" + good + R"(,"X":[1,2]})"},
        {"a number beyond a double", "{" + good + R"(,"X":{"enabled":true,"refreshRate":1e400}})"},
        {"an integer beyond a double",
         "{" + good + R"(,"X":{"enabled":true,"originX":-)" + std::string(400, '9') + "}}"},
        {"a lone surrogate", "{" + good + R"(,"X":{"enabled":true,"placementReference":"\ud800"}})"},
        {"text that is not UTF-8", "{" + good + ",\"X\":{\"enabled\":true,\"placementReference\":\"\xC3\"}}"},
        {"a name that is not UTF-8", "{" + good + ",\"X\xFF\":{\"enabled\":true}}"},
        {"nested too deeply",
         "{" + good + R"(,"X":)" + std::string(60000, '[') + std::string(60000, ']') + "}"},
        {"not JSON", R"({"truncated":)", {}, false},
        {"wrong top-level shape", R"([{"enabled":true}])", {}, false},
        {"text instead of data", "", QVariant(QString("{}")), false},
        {"a number instead of data", "", QVariant(5), false},
    };
    for (auto backend : test::kBackends) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in " + test::nameOf(backend));
            // Fresh defaults for each case, so a backup left by one case cannot satisfy the check
            // of the next.
            CountingDefaults d(backend);
            if (c.other)
                d.setVariant("displays", *c.other);
            else
                d.setJson("displays", c.json);
            // Taken from the inner backend as the reference for two later checks: reading leaves
            // it unchanged, and the backup equals it exactly.
            const auto before = d.inner.value("displays");
            ASSERT_TRUE(before); // whatever it holds, the backend shows it
            Store store(d);
            EXPECT_EQ(store.prefs(U).has_value(), c.keepsGoodEntry);
            EXPECT_FALSE(store.prefs("X"));
            EXPECT_EQ(d.inner.value("displays"), before); // nothing repaired on reading

            // Saving V rewrites the whole value without the unreadable part, which is the moment
            // the old value must be copied to the backup key.
            store.set(DisplayPrefs(false), V);
            EXPECT_EQ(d.inner.value(stored::backupKey("displays")), before);
            EXPECT_EQ(store.prefs(U).has_value(), c.keepsGoodEntry);
            EXPECT_EQ(store.prefs(V), DisplayPrefs(false));
            EXPECT_FALSE(store.prefs("X"));
        }

        // One unreadable favourite or arrangement costs only itself; a clean value leaves no
        // backup behind.
        CountingDefaults d(backend);
        // Only the first of three favourites is readable: the second names two kinds at once, and
        // the width 1e400 of the third exceeds the largest double, about 1.8e308.
        d.setJson("favoriteDisplayModes", R"({")" + U +
                                              R"(":[{"virtual":{"_0":{"width":1600,"height":900}}},)"
                                              R"({"virtual":{"_0":{"width":1,"height":1}},"native":{}},)"
                                              R"({"virtual":{"_0":{"width":1e400,"height":900}}}]})");
        Store store(d);
        EXPECT_EQ(store.favoriteModes(U), (std::unordered_set{FavoriteMode::virtualSize({1600, 900})}));
        // Seeded after the Store was built, so this also shows that the Store reads the current
        // value and not a copy taken at construction.
        d.setJson("arrangements",
                  R"({"K":{")" + U + R"(":{"x":0,"y":0}},"L":{")" + U + R"(":{"x":1e999,"y":0}}})");
        EXPECT_EQ(store.arrangement("K"), (Store::Origins{{U, {0, 0}}}));
        EXPECT_FALSE(store.arrangement("L"));
        d.setJson("builtinLooksLike", R"({"width":1512,"height":982})");
        // Replacing a fully readable value loses nothing unreadable, so no backup is made.
        store.setBuiltinLooksLike(Rung{1, 1});
        EXPECT_FALSE(d.inner.value(stored::backupKey("builtinLooksLike")));
    }
}
