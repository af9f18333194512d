/*
 * Fixes the rules for light scenes, which give displays, known by id, a level from 0 to 1: when a
 * scene is valid, when it matches the current levels and what a dimming or brightening step makes
 * of them. The later tests store lists of scenes through SceneLibrary, over a test store that
 * counts writes and can be filled by hand. Saving takes the whole list or nothing, while loading
 * keeps the entries it can use, so these tests return to load() after each change.
 */
#include <gtest/gtest.h>

#include "TestDefaults.h"
#include "core/StoredJson.h"
#include "engine/model/AppLanguage.h"
#include "engine/model/LightScene.h"

using namespace veluna;
using test::CountingDefaults;
using Target = LightScene::Target;

namespace {
// Each call makes a new id, so two scenes built from the same name and targets are still different
// scenes.
LightScene scene(std::string name, std::vector<Target> targets) {
    return {QUuid::createUuid(), std::move(name), std::move(targets)};
}
} // namespace

// Both ends of the range are allowed: 1.0 passes here, and level 0 is used by the tests below. NaN
// has its own case because comparisons with a lower and an upper limit are both false for it. The
// blank name includes U+3000, the ideographic space, which is not ASCII white space.
TEST(LightScene, Validity) {
    struct Case {
        const char* why;
        LightScene scene;
        bool valid;
    } cases[] = {
        {"plain", scene("Evening", {{"A", "Left", 0.4}}), true},
        {"level 1", scene("Evening", {{"A", "Left", 1.0}}), true},
        {"level above 1", scene("Evening", {{"A", "Left", 1.0001}}), false},
        {"negative level", scene("Evening", {{"A", "Left", -0.01}}), false},
        {"level not a number", scene("Evening", {{"A", "Left", std::nan("")}}), false},
        {"blank name", scene(" \n\t\u3000", {{"A", "Left", 0.5}}), false},
        {"no targets", scene("Evening", {}), false},
        {"one display twice", scene("Evening", {{"A", "Left", 0.5}, {"A", "Left again", 0.6}}), false},
        {"empty display id", scene("Evening", {{"", "Left", 0.5}}), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.scene.valid(), c.valid) << c.why;
}

TEST(LightScene, MatchingAgainstCurrentLevels) {
    auto evening = scene("Evening", {{"A", "Left", 0.5}, {"B", "Right", 0.3}});
    // Displays are matched by id: order and names differ here and C is not in the scene. Both
    // levels are 0.004 off, 0.304 against 0.3 and 0.496 against 0.5, which is under the limit of
    // 0.005.
    std::vector<Target> current{{"B", "Right now", 0.304}, {"A", "Left now", 0.496}, {"C", "Other", 1}};
    EXPECT_TRUE(evening.matches(current));
    auto previous = evening.previousLevels(current);
    ASSERT_TRUE(previous);
    // The result follows the scene's order but carries the current names and levels, and C is left
    // out.
    EXPECT_EQ(*previous, (std::vector<Target>{{"A", "Left now", 0.496}, {"B", "Right now", 0.304}}));

    // One display too far off is enough to fail the scene; A is still within the limit.
    current[0].level = 0.305;
    EXPECT_FALSE(evening.matches(current));
    // The boundary itself: a level exactly 0.005 away (0 and 0.005 are apart by exactly that).
    auto dark = scene("Dark", {{"A", "Left", 0}});
    for (auto [level, matches] : {std::pair{0.0049, true}, {0.005, false}, {0.0051, false}})
        EXPECT_EQ(dark.matches({{"A", "Left", level}}), matches) << level;
    EXPECT_FALSE(evening.previousLevels({{"A", "Left", 0.5}})); // B missing
    // Two entries for B are refused even though they agree; below, a current level outside the
    // range is refused as well.
    EXPECT_FALSE(evening.previousLevels({{"A", "Left", 0.5}, {"B", "Right", 0.3}, {"B", "Right", 0.3}}));
    EXPECT_FALSE(evening.previousLevels({{"A", "Left", 0.5}, {"B", "Right", 1.5}}));
}

TEST(LightScene, AdjustmentDimsAndBrightensWithinLimits) {
    // The step is in hundredths: -5 takes 0.5 to 0.45. Dimming stops at 0.05, so 0.07 ends there,
    // but a level already lower stays as it is and is not raised. Brightening stops at 1. When no
    // level would change, or the step is 0 or beyond 100 either way, there is no result.
    struct Case {
        int step;
        std::vector<double> in;
        std::optional<std::vector<double>> out;
    } cases[] = {
        {-5, {0.5, 0.07}, std::vector{0.45, 0.05}},
        {-5, {0.03, 0.5}, std::vector{0.03, 0.45}},
        {5, {0.98}, std::vector{1.0}},
        {100, {0.2}, std::vector{1.0}},
        {-5, {0.05, 0.03}, std::nullopt},
        {5, {1.0}, std::nullopt},
        {0, {0.5}, std::nullopt},
        {101, {0.5}, std::nullopt},
        {-101, {0.5}, std::nullopt},
    };
    for (const auto& c : cases) {
        std::vector<Target> current;
        // The ids run "A", "B" and so on, because a repeated id would make the scene invalid and
        // hide what the case is about.
        for (std::size_t i = 0; i < c.in.size(); ++i)
            current.push_back({std::string(1, char('A' + i)), "D", c.in[i]});
        auto adjusted = LightScene::adjustment(c.step, current);
        ASSERT_EQ(adjusted.has_value(), c.out.has_value()) << c.step;
        if (!adjusted) continue;
        ASSERT_EQ(adjusted->targets.size(), c.out->size());
        // Levels are compared with a tolerance because 0.45 and its like have no exact binary
        // form.
        for (std::size_t i = 0; i < c.out->size(); ++i)
            EXPECT_NEAR(adjusted->targets[i].level, (*c.out)[i], 1e-12);
        EXPECT_EQ(adjusted->name, L(c.step < 0 ? "整体调暗" : "整体调亮"));
        EXPECT_FALSE(adjusted->id.isNull());
    }
    EXPECT_FALSE(LightScene::adjustment(-5, {{"A", "D", 0.5}, {"A", "D", 0.6}})); // not a valid scene
}

TEST(SceneLibrary, SavesAllOrNothingAndLoadsTheValidFirstOfEachId) {
    CountingDefaults d;
    SceneLibrary library(d);
    std::vector<LightScene> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back(scene("Scene " + std::to_string(i), {{"A", "Left", i / 10.0}}));
    ASSERT_TRUE(library.save(ten));
    EXPECT_EQ(library.load(), ten);

    auto withInvalid = ten;
    withInvalid[4].targets[0].level = 2;
    EXPECT_FALSE(library.save(withInvalid));
    auto withTwin = ten;
    withTwin[7].id = withTwin[2].id;
    EXPECT_FALSE(library.save(withTwin));
    // Still the one write of the first save: both refused lists were turned down before anything
    // reached the store.
    EXPECT_EQ(d.writes[SceneLibrary::key], 1);
    EXPECT_EQ(library.load(), ten);

    // Stored by hand: ids in either case; a repeated id keeps the first; invalid scenes are skipped.
    d.setJson(SceneLibrary::key, R"([
        {"id":"6f1c3a4e-8b2d-4c1e-9f00-1234567890ab","name":"First","targets":[{"id":"A","name":"L","level":0.5}]},
        {"id":"6F1C3A4E-8B2D-4C1E-9F00-1234567890AB","name":"Twin","targets":[{"id":"A","name":"L","level":0.1}]},
        {"id":"00000000-0000-0000-0000-000000000001","name":"  ","targets":[{"id":"A","name":"L","level":0.1}]}])");
    auto loaded = library.load();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].name, "First");
    // An id stored in lower case is written back in upper case, which is how the first two entries
    // come to be the same id and the twin is dropped.
    EXPECT_EQ(json::encode(loaded[0])["id"], "6F1C3A4E-8B2D-4C1E-9F00-1234567890AB");

    // An empty list is a valid thing to save and is stored as "[]".
    ASSERT_TRUE(library.save({}));
    EXPECT_EQ(d.text(SceneLibrary::key), "[]");
    EXPECT_TRUE(library.load().empty());
}

// In the surrogate case only the third scene is read: a lone half of a pair is no character and
// 2e308 is more than a double can hold, whereas a complete pair is accepted and 1e-400, too small
// for a double, does no harm. Text that is no array or no JSON at all gives an empty list.
TEST(SceneLibrary, UnreadableScenesCostOnlyThemselvesAndAreKeptBeforeAWrite) {
    struct Case {
        const char* why;
        std::string json;
        std::size_t readable;
    } cases[] = {
        {"one malformed scene",
         R"([{"id":"6F1C3A4E-8B2D-4C1E-9F00-1234567890AB","name":"Kept","targets":[{"id":"A","name":"L","level":0.5}]},
             {"id":"not-a-uuid","name":"Lost","targets":[]},
             {"id":"6F1C3A4E-8B2D-4C1E-9F00-1234567890AC","name":"Also kept","targets":[{"id":"B","name":"R","level":1}]}])",
         2},
        {"a name that is not UTF-8",
         R"([{"id":"6F1C3A4E-8B2D-4C1E-9F00-1234567890AB","name":"Kept","targets":[{"id":"A","name":"L","level":0.5}]},)"
         "{\"id\":\"6F1C3A4E-8B2D-4C1E-9F00-1234567890AC\",\"name\":\"Caf\xE9\",\"targets\":[]}]",
         1},
        {"a lone surrogate and a level beyond a double",
         R"([{"id":"6F1C3A4E-8B2D-4C1E-9F00-1234567890AB","name":"\udc00","targets":[{"id":"A","name":"L","level":0.5}]},
             {"id":"6F1C3A4E-8B2D-4C1E-9F00-1234567890AC","name":"Big","targets":[{"id":"A","name":"L","level":2e308}]},
             {"id":"6F1C3A4E-8B2D-4C1E-9F00-1234567890AD","name":"Pair \ud83d\ude00","targets":[{"id":"A","name":"L","level":1e-400}]}])",
         1},
        {"not an array", R"({"scenes":[]})", 0},
        {"not JSON", "[{", 0},
    };
    // Every case runs on each backend with a store of its own, so a backup left by one cannot
    // satisfy the check of another.
    for (auto backend : test::kBackends) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.why) + " in " + test::nameOf(backend));
            CountingDefaults d(backend);
            d.setJson(SceneLibrary::key, c.json);
            SceneLibrary library(d);
            auto loaded = library.load();
            EXPECT_EQ(loaded.size(), c.readable);
            // Loading alone leaves the stored text as it was, unreadable entries included.
            EXPECT_EQ(d.text(SceneLibrary::key), c.json);
            ASSERT_TRUE(library.save(loaded));
            // The save has replaced the list, so the scenes that could not be read now exist only
            // under the backup key. Bytes are compared because one case is not valid UTF-8.
            EXPECT_EQ(d.inner.data(stored::backupKey(SceneLibrary::key)), toBytes(c.json));
            EXPECT_EQ(library.load(), loaded);
        }
    }
}
