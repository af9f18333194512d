/*
 * Checks how simulated worlds are read from JSON and how faults in them are reported. Most tests
 * edit one valid text, hand it to parseWorld with a source name, and compare the complete error,
 * which is built as source, colon, field path, reason. World::load is tested on real files, where
 * the path takes the place of the source name. The built-in default world is checked separately,
 * without any JSON. Messages are compared word for word, so rewording one in the parser means
 * changing it here too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include "sim/World.h"
#include "sim/WorldFile.h"
#include "support/TemporaryFolder.h"

using namespace veluna;
using namespace veluna::sim;

namespace {

// One valid display; each bad case below changes one thing in it.
const std::string kGood = R"({"displays":[{"id":1,"uuid":"11111111-0000-4000-8000-000000000001","name":"A",
  "vendor":1,"model":2,"serial":3,"sizeInMillimeters":[10,20],"origin":{"x":0,"y":0},"currentMode":1,
  "modes":[{"ioModeID":1,"width":100,"height":50,"pixelWidth":100,"pixelHeight":50,"refreshRate":60}]}]})";

// Shared by the two primaries cases. Red with y = 0 breaks y > 0; green with y = 1e-300 passes
// that bound, but x / y = 0.3 / 1e-300 is far above 32768.
const std::string kNotAChromaticity =
    "not a chromaticity (x >= 0, y > 0, x + y <= 1, x / y and (1 - x - y) / y below 32768)";

// Changes only the first occurrence, so `from` must be specific enough to hit the intended field
// first. An empty `to` deletes the text, which is how the missing-vendor case is made. If `from`
// is absent, the expectation records which text was sought and std::string::replace then throws
// std::out_of_range, so a stale pattern can't pass unnoticed.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

} // namespace

TEST(WorldFile, BuiltInDefaultWorldHasAPanelAndTwoOneXMonitors) {
    WorldDescription world = defaultWorld();
    // Fatal on a mismatch, because the code below indexes displays 0 to 2 directly.
    ASSERT_EQ(world.displays.size(), 3u);
    const auto& panel = world.displays[0];
    EXPECT_TRUE(panel.builtin.value_or(false));
    // One mode with two pixels per point across is enough; the panel may have other modes as well.
    EXPECT_TRUE(std::any_of(panel.modes.begin(), panel.modes.end(),
                            [](const ModeDescription& m) { return m.pixelWidth == 2 * m.width; }));
    // The flag is optional, and leaving it unset counts the same as false here.
    for (std::size_t i = 1; i < 3; ++i) {
        const auto& monitor = world.displays[i];
        EXPECT_FALSE(monitor.builtin.value_or(false));
        for (const auto& m : monitor.modes)
            EXPECT_EQ(m.width, m.pixelWidth) << monitor.name; // 1x only
    }
    std::vector<double> rates;
    for (const auto& m : world.displays[1].modes)
        if (m.width == 2560 && m.height == 1440) rates.push_back(m.refreshRate);
    // Vector equality also fixes the order of the modes and rules out duplicates: 60, 75, 144 as
    // listed, with no sorting.
    EXPECT_EQ(rates, (std::vector<double>{60, 75, 144}));
}

TEST(WorldFile, BadWorldsNameTheSourceAndTheField) {
    struct Case {
        std::string text;
        std::string expected; // the whole message after "src: "
    };
    const std::vector<Case> cases = {
        {"{",
         "line 1, column 2: not valid JSON (syntax error while parsing object key - unexpected end of input; "
         "expected string literal)"},
        {replaced(kGood, R"("vendor":1,)", "\n  \"vendor\" 1,"),
         "line 3, column 12: not valid JSON (syntax error while parsing object separator - unexpected "
         "number literal; expected ':')"},
        {"\xEF\xBB\xBF" + kGood, "line 1, column 1: starts with a byte-order mark"},
        {replaced(kGood, R"("name":"A")", R"("name":"A\u0000B")"),
         "displays[0].name: contains a NUL character"},
        {replaced(kGood, "]}]}", R"(]}],"displays":[]})"), "displays: appears twice"},
        {replaced(kGood, R"("model":2,)", R"("model":2,"model":3,)"), "displays[0].model: appears twice"},
        {replaced(kGood, R"("pixelWidth":100)", R"("pixelWidth":99)"),
         "displays[0].modes[0]: more points than pixels"},
        {"[]", "expected an object"},
        {replaced(kGood, R"("name":"A",)", R"("name":"A","colour":1,)"), "displays[0].colour: unknown field"},
        {replaced(kGood, R"("width":100)", R"("width":100.5)"),
         "displays[0].modes[0].width: expected an integer, found a fraction"},
        {replaced(kGood, R"("vendor":1,)", ""), "displays[0].vendor: missing"},
        {replaced(kGood, R"("vendor":1)", R"("vendor":-1)"), "displays[0].vendor: integer out of range"},
        {replaced(kGood, R"("origin":{"x":0,"y":0})", R"("origin":{"x":0,"y":"0"})"),
         "displays[0].origin.y: expected an integer"},
        {replaced(kGood, R"("currentMode":1)", R"("currentMode":7)"),
         "displays[0].currentMode: names no mode of this display"},
        {replaced(kGood, "11111111-0000-4000-8000-000000000001", "11111111-0000-4000-8000-00000000000a"),
         "displays[0].uuid: expected upper-case 8-4-4-4-12 hexadecimal text"},
        {replaced(kGood, R"([10,20])", R"([10])"),
         "displays[0].sizeInMillimeters: expected an array of two numbers"},
        {replaced(kGood, R"("id":1,)", R"("id":0,)"), "displays[0].id: must not be 0"},
        {replaced(kGood, R"("serial":3,)", R"("serial":3,"mirrorOf":4,)"),
         "displays[0].mirrorOf: names no display of this world"},
        {replaced(kGood, R"("serial":3,)", R"("serial":3,"rotation":45,)"),
         "displays[0].rotation: expected 0, 90, 180 or 270"},
        {replaced(kGood, R"("pixelHeight":50)", R"("pixelHeight":0)"),
         "displays[0].modes[0]: sizes must lie in 1...32768"},
        {replaced(kGood, R"("serial":3,)", R"("serial":3,"brightness":1.5,)"),
         "displays[0].brightness: expected a number in 0...1"},
        {replaced(
             kGood, R"("serial":3,)",
             R"("serial":3,"ddc":{"vcp":[{"code":16,"current":1,"maximum":2},{"code":16,"current":1,"maximum":2}]},)"),
         "displays[0].ddc.vcp[1].code: used by another feature of this monitor"},
        {replaced(kGood, R"("serial":3,)",
                  R"("serial":3,"ddc":{"vcp":[{"code":256,"current":1,"maximum":2}]},)"),
         "displays[0].ddc.vcp[0].code: integer out of range"},
        {replaced(kGood, R"("serial":3,)",
                  R"("serial":3,"primaries":{"red":{"x":0.6,"y":0},"green":{"x":0.3,"y":0.6},)"
                  R"("blue":{"x":0.15,"y":0.06},"white":{"x":0.31,"y":0.33}},)"),
         "displays[0].primaries.red: " + kNotAChromaticity},
        // A y near 0 gives XYZ numbers no profile can hold.
        {replaced(kGood, R"("serial":3,)",
                  R"("serial":3,"primaries":{"red":{"x":0.6,"y":0.3},"green":{"x":0.3,"y":1e-300},)"
                  R"("blue":{"x":0.15,"y":0.06},"white":{"x":0.31,"y":0.33}},)"),
         "displays[0].primaries.green: " + kNotAChromaticity},
        {replaced(kGood, R"("serial":3,)", R"("serial":3,"activeOutputFormat":0,)"),
         "displays[0].activeOutputFormat: names no output format of this display"},
        {replaced(kGood, "]}]}", R"(]}],"capture":{"permission":"asked"}})"),
         R"(capture.permission: expected "granted", "denied" or "grantedOnRequest")"},
        {replaced(kGood, "]}]}",
                  R"(]}],"capture":{"applications":[{"name":"C","processID":42,"windows":[]}]}})"),
         "capture.applications[0].processID: must lie above 4194304 and fit 32 bits"},
        {replaced(kGood, "]}]}",
                  R"(]}],"capture":{"applications":[{"name":"C","processID":5000000,"windows":[)"
                  R"({"display":"11111111-0000-4000-8000-000000000009","title":"T",)"
                  R"("frame":{"x":0,"y":0,"width":10,"height":10}}]}]}})"),
         "capture.applications[0].windows[0].display: names no display of this world"},
        {replaced(kGood, "]}]}",
                  R"(]}],"capture":{"applications":[{"name":"C","processID":5000000,"windows":[)"
                  R"({"display":"11111111-0000-4000-8000-000000000001","title":"T",)"
                  R"("frame":{"x":0,"y":0,"width":0,"height":10}}]}]}})"),
         "capture.applications[0].windows[0].frame: expected a size of 1...32768 points at most 32768 away"},
    };
    for (const auto& c : cases) {
        auto world = parseWorld(c.text, "src");
        // Fatal, since error() may only be read when there is no value. A wrongly accepted text
        // therefore ends the loop, while a wrong message below lets the remaining cases run.
        ASSERT_FALSE(world.has_value()) << c.expected;
        EXPECT_EQ(world.error(), "src: " + c.expected);
    }
    // Guards the cases built from kGood: if the base text itself were refused, their errors might
    // not come from the edit.
    EXPECT_TRUE(parseWorld(kGood, "src").has_value());
}

TEST(WorldFile, TwoDisplaysMayNotShareAnIDOrAUUID) {
    // Puts kGood's own display first and `second` after it, so a clash is expected to be reported
    // against displays[1].
    auto two = [](const std::string& second) {
        // Cuts from after the first '[' to before the last ']', the brackets of "displays",
        // leaving the bare display object with its inner arrays whole.
        auto inner = kGood.substr(kGood.find('[') + 1);
        inner = inner.substr(0, inner.rfind(']'));
        return R"({"displays":[)" + inner + "," + second + "]}";
    };
    auto display = kGood.substr(kGood.find('[') + 1);
    display = display.substr(0, display.rfind(']'));
    // Only the UUID changes, so the ID 1 is the sole clash; the next line does the reverse.
    auto sameID = replaced(display, "000000000001", "000000000002");
    auto sameUUID = replaced(display, R"("id":1,)", R"("id":2,)");
    EXPECT_EQ(parseWorld(two(sameID), "w").error(), "w: displays[1].id: also the ID of displays[0]");
    EXPECT_EQ(parseWorld(two(sameUUID), "w").error(), "w: displays[1].uuid: also the UUID of displays[0]");
    // A display that names its ID twice is the one at fault, not the display whose ID the second
    // one repeats.
    auto twice = replaced(display, R"("id":1,)", R"("id":1,"id":2,)");
    // Has ID 2, matching the second ID in `twice`, and a UUID of its own so that no UUID clash can
    // interfere. Keeping the last of the two IDs would make displays[1] look like the duplicate.
    auto other = replaced(replaced(display, R"("id":1,)", R"("id":2,)"), "000000000001", "000000000002");
    EXPECT_EQ(parseWorld(R"({"displays":[)" + twice + "," + other + "]}", "w").error(),
              "w: displays[0].id: appears twice");
}

TEST(WorldFile, LoadingNamesTheFile) {
    veluna::test::TemporaryFolder folder;
    const auto& dir = folder.path();
    auto path = (dir / "broken.json").string();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before load reads it.
    std::ofstream(path) << replaced(kGood, R"("name":"A")", R"("name":7)");
    auto world = World::load(path);
    ASSERT_FALSE(world.has_value());
    EXPECT_EQ(world.error(), path + ": displays[0].name: expected a string");

    auto missing = World::load((dir / "absent.json").string());
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error(), (dir / "absent.json").string() + ": cannot be read");

    // Anything but a regular file is refused without waiting: a pipe with no writer would hold the
    // reader in open() for ever.
    auto pipe = (dir / "pipe.json").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // A pipe, a directory and a character device. Reading /dev/null would just give empty text, so
    // the expected message shows that the kind of file is checked before its content is parsed.
    for (const std::string& other : {pipe, dir.string(), std::string("/dev/null")}) {
        auto refused = World::load(other);
        ASSERT_FALSE(refused.has_value());
        EXPECT_EQ(refused.error(), other + ": not a regular file");
    }

    // VELUNA_SOURCE_DIR has to come from the build, so the sample is found whatever the working
    // directory.
    auto good = World::load(std::string(VELUNA_SOURCE_DIR) + "/tests/sim/worlds/two-monitors.json");
    ASSERT_TRUE(good.has_value()) << good.error();
    // The order of the IDs counts, not just which ones are present.
    EXPECT_EQ((*good)->onlineDisplayList().value(), (std::vector<platform::DisplayID>{1, 2, 3}));
}
