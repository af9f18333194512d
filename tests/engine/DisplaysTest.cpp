/*
 * Checks how displays are described, named, listed and measured, using simulated worlds instead of
 * real monitors. A test takes the builtin world or joins JSON pieces from mode() and display()
 * into one, connects to it and hands the connection's platform() to the functions under test.
 * Changes go through a connection as a configuration that is begun, filled and completed, after
 * which the test asks again. Connections of one world share its state, so a virtual display made
 * by one can be mirrored by another. The panel-resolution rule alone needs no world and runs on
 * plain lists of modes.
 */
#include <gtest/gtest.h>

#include "engine/model/Displays.h"
#include "sim/World.h"

using namespace veluna;
using veluna::sim::World;

namespace {

// Either branch of the last choice supplies the closing brace, so "native" is absent rather than
// false when it is not asked for.
std::string mode(int io, int w, int h, int pw, int ph, double hz, bool native = false) {
    return "{\"ioModeID\":" + std::to_string(io) + ",\"width\":" + std::to_string(w) +
           ",\"height\":" + std::to_string(h) + ",\"pixelWidth\":" + std::to_string(pw) +
           ",\"pixelHeight\":" + std::to_string(ph) + ",\"refreshRate\":" + std::to_string(hz) +
           (native ? ",\"native\":true}" : "}");
}

// A display of a test world; `extra` adds members such as "builtin" or "mirrorOf".
std::string display(int id, const std::string& name, int current, const std::vector<std::string>& modes,
                    const std::string& extra = "") {
    // 36 characters of UUID text and the terminator. The id fills the first group as eight hex
    // digits, so display 1 becomes 00000001-0000-4000-8000-000000000000, the text the rotation
    // test passes to setRotation.
    char uuid[37];
    std::snprintf(uuid, sizeof uuid, "%08X-0000-4000-8000-000000000000", id);
    std::string list;
    for (const auto& m : modes)
        list += (list.empty() ? "" : ",") + m;
    // Vendor, model, serial and position are derived from the id to keep displays apart: 2 gets
    // vendor 102, model 202 and x = 10000, while 1 sits at the origin. `name` goes in unescaped,
    // so it must hold no quote or backslash, and `extra` must bring its own leading comma because
    // it follows the modes array directly.
    return "{\"id\":" + std::to_string(id) + ",\"uuid\":\"" + uuid + "\",\"name\":\"" + name +
           "\",\"vendor\":" + std::to_string(100 + id) + ",\"model\":" + std::to_string(200 + id) +
           ",\"serial\":" + std::to_string(id) + ",\"sizeInMillimeters\":[600.5,340.25],\"origin\":{\"x\":" +
           std::to_string(id == 1 ? 0 : id * 5000) + ",\"y\":0},\"currentMode\":" + std::to_string(current) +
           ",\"modes\":[" + list + "]" + extra + "}";
}

// A world that does not parse throws with the parser's message, so a mistake in a test's JSON
// shows up as such and not as a wrong display.
std::unique_ptr<World> world(const std::vector<std::string>& displays) {
    std::string list;
    for (const auto& d : displays)
        list += (list.empty() ? "" : ",") + d;
    auto spec = sim::parseWorld("{\"displays\":[" + list + "]}", "test world");
    if (!spec) throw std::runtime_error(spec.error());
    return std::make_unique<World>(std::move(*spec));
}

// A mode whose height in points is not looked at by the rule under test.
ModeInfo info(std::int64_t index, std::int64_t w, std::int64_t pw, std::int64_t ph, bool native = false) {
    // The height in points is made up from the width at 16:9, 1920 giving 1080. What the cases
    // vary is the width in points against the pixels: 1920 over 3840 is a scaled mode, 1920 over
    // 1920 an unscaled one.
    return {index, w, w * 9 / 16, pw, ph, 60, native, true};
}

// Makes `display` follow `master` in a configuration of its own. An error from the mirror step is
// returned at once, so the configuration is completed only after that step succeeded.
platform::ErrorCode mirror(World::Connection& c, platform::DisplayID display, platform::DisplayID master) {
    auto config = c.beginConfiguration().value();
    if (auto e = c.configureDisplayMirrorOfDisplay(config, display, master)) return e;
    return c.completeConfiguration(config, platform::ConfigureOption::forSession);
}

} // namespace

// The criteria apply in strict order: a native 2560 x 1440 mode beats a 3840 x 2160 one, and area
// decides only between modes equal in the first two respects. A mode with no pixels drops out
// before that, even when it is marked native.
TEST(Displays, PanelResolutionPrefersNativeThenUnscaledThenArea) {
    struct Case {
        const char* what;
        std::vector<ModeInfo> modes;
        std::optional<std::int64_t> chosenIndex;
    };
    const std::vector<Case> cases = {
        {"native wins over size", {info(0, 3840, 3840, 2160), info(1, 2560, 2560, 1440, true)}, 1},
        {"unscaled wins over a larger scaled mode",
         {info(0, 1920, 3840, 2160), info(1, 1920, 1920, 1080)},
         1},
        {"a scaled mode never replaces an unscaled one",
         {info(0, 1920, 1920, 1080), info(1, 1920, 3840, 2160)},
         0},
        {"the largest unscaled area wins",
         {info(0, 1280, 1280, 720), info(1, 2560, 2560, 1440), info(2, 1920, 1920, 1080)},
         1},
        {"equal candidates keep the first", {info(0, 1920, 1920, 1080), info(1, 1920, 1920, 1080)}, 0},
        {"modes without pixels are left out", {info(0, 1920, 0, 0, true), info(1, 1280, 1280, 720)}, 1},
        {"nothing to choose from", {info(0, 10, 0, 5)}, std::nullopt},
    };
    for (const auto& c : cases) {
        auto chosen = ModeSelection::panelResolution(c.modes);
        // Presence is compared first and fatally, so that `*c.chosenIndex` below is read only when
        // both sides hold a value.
        ASSERT_EQ(chosen.has_value(), c.chosenIndex.has_value()) << c.what;
        if (chosen) {
            EXPECT_EQ(chosen->index, *c.chosenIndex) << c.what;
        }
    }
}

TEST(Displays, ModeListKeepsSystemOrderAndHandlesThatConfigure) {
    auto w = World::builtin();
    auto app = w->connect();
    auto system = app->platform();
    auto [infos, refs] = Displays::modeInfosWithRefs(system, 1);
    ASSERT_EQ(infos.size(), 9u);
    // The two lists run in parallel, infos[i] describing the handle refs[i]. The loop indexes
    // both, so a difference in length has to stop the test here.
    ASSERT_EQ(refs.size(), infos.size());
    for (std::size_t i = 0; i < infos.size(); ++i) {
        EXPECT_EQ(infos[i].index, static_cast<std::int64_t>(i));
        EXPECT_EQ(infos[i].pixelWidth, refs[i].pixelWidth);
    }
    EXPECT_TRUE(infos[0].isNative);
    EXPECT_FALSE(infos[1].isNative);
    EXPECT_TRUE(infos[1].isVeluna());  // 1512 x 982 at 3024 x 1964 pixels
    EXPECT_FALSE(infos[2].isVeluna()); // its low-resolution duplicate
    EXPECT_FALSE(Displays::modeInfosWithRefs(system, 3).infos.back().isDesktopUsable);
    // An unknown display gives empty lists, not an error.
    EXPECT_TRUE(Displays::modeInfosWithRefs(system, 99).infos.empty());
    EXPECT_EQ(ModeSignature::from(refs[1]), ModeSignature::make(1512, 982, 3024, 1964, 120));

    // A handle read before the list was read again still switches the mode.
    (void)Displays::modeInfosWithRefs(system, 1);
    auto c = app->beginConfiguration().value();
    ASSERT_EQ(app->configureDisplayWithDisplayMode(c, 1, refs[3]), platform::kErrorSuccess);
    ASSERT_EQ(app->completeConfiguration(c, platform::ConfigureOption::forAppOnly), platform::kErrorSuccess);
    EXPECT_EQ(app->currentMode(1), refs[3]);
}

TEST(Displays, DescribeTheDefaultWorld) {
    auto w = World::builtin();
    auto app = w->connect();
    auto system = app->platform();
    // The outer parentheses keep the commas inside the braces from being read as separators of
    // macro arguments.
    EXPECT_EQ(Displays::onlineIDs(system), (std::vector<DisplayID>{1, 2, 3}));
    auto panel = Displays::describe(system, 1).value();
    EXPECT_EQ(panel.uuid, "3C1E9A52-7B44-4D0F-9E21-6A8B5C0D1F01");
    EXPECT_EQ(panel.name, "Built-in Display");
    EXPECT_EQ(panel.pixelWidth, 3024);
    EXPECT_EQ(panel.pixelHeight, 1964);
    EXPECT_EQ(panel.refreshRate, 120);
    auto monitor = Displays::describe(system, 2).value();
    EXPECT_EQ(monitor.name, "Corvid QH27");
    EXPECT_EQ(monitor.pixelWidth, 2560);
    EXPECT_EQ(monitor.vendorID, 17185u);
    EXPECT_EQ(monitor.productID, 10023u);
    EXPECT_EQ(monitor.sizeInMillimeters, (Size{596.7, 335.6}));
    EXPECT_FALSE(Displays::describe(system, 99).has_value());
    EXPECT_EQ(Displays::uuidString(system, 3), "D4A7B913-5E2C-4F86-A03B-9C1E6D2F7A03");

    // The second argument names ids to leave out. With none, displays 2 and 3 remain and the
    // built-in 1 does not; leaving out 2 as well gives one.
    auto externals = Displays::external(system, {});
    ASSERT_EQ(externals.size(), 2u);
    EXPECT_EQ(externals[0].id, 2u);
    EXPECT_EQ(Displays::external(system, {2}).size(), 1u);

    EXPECT_EQ(Displays::builtinLooksLike(system), (Rung{1512, 982}));
    // An unscaled built-in mode has no looks-like size.
    auto c = app->beginConfiguration().value();
    // refs[2] is the low-resolution duplicate of the 1512 x 982 mode. This changes the world, so
    // the looks-like size of the scaled mode has to be checked before it.
    app->configureDisplayWithDisplayMode(c, 1, Displays::modeInfosWithRefs(system, 1).refs[2]);
    app->completeConfiguration(c, platform::ConfigureOption::forAppOnly);
    EXPECT_FALSE(Displays::builtinLooksLike(system).has_value());

    // A failing system call is reported as an empty list, so a caller cannot tell it from having
    // no displays.
    w->failNext(World::Step::onlineList, platform::kErrorFailure);
    EXPECT_TRUE(Displays::onlineIDs(system).empty());
}

TEST(Displays, MirroringDisplayMayRunAModeLargerThanItsPanel) {
    auto w =
        world({display(1, "Main", 1, {mode(1, 2560, 1440, 2560, 1440, 60, true)}),
               display(2, "Mirror", 2,
                       {mode(1, 1920, 1080, 1920, 1080, 0, true), mode(2, 1920, 1080, 3840, 2160, 60)})});
    auto app = w->connect();
    auto system = app->platform();
    // While display 2 stands alone its native mode 1 gives the panel, 1920 x 1080, although the
    // current mode 2 has 3840 x 2160 pixels.
    auto alone = Displays::describe(system, 2).value();
    EXPECT_EQ((Displays::Pixels{alone.pixelWidth, alone.pixelHeight}), (Displays::Pixels{1920, 1080}));
    ASSERT_EQ(mirror(*app, 2, 1), platform::kErrorSuccess);
    // As a mirror of display 1 the same display reports the pixels of mode 2, twice its native
    // mode in each direction.
    auto mirrored = Displays::describe(system, 2).value();
    EXPECT_EQ((Displays::Pixels{mirrored.pixelWidth, mirrored.pixelHeight}), (Displays::Pixels{3840, 2160}));
    EXPECT_TRUE(Displays::isMirrorSlave(system, 2));
    EXPECT_FALSE(Displays::isMirrorSlave(system, 1));
    // Mirrors stay in the external list.
    EXPECT_EQ(Displays::external(system, {}).size(), 2u);

    // Without any mode with pixels the system's pixel size is used.
    EXPECT_EQ(Displays::panelPixels(system, 1, std::nullopt, {}), (Displays::Pixels{2560, 1440}));
}

TEST(Displays, ZeroHertzIsDescribedAsSixty) {
    auto w = world({display(1, "Main", 1, {mode(1, 1920, 1080, 1920, 1080, 0, true)})});
    auto app = w->connect();
    EXPECT_EQ(Displays::describe(app->platform(), 1)->refreshRate, 60);
}

TEST(Displays, NamesFollowScreensThenTheVirtualSourceThenTheID) {
    auto w = world({display(1, "Main", 1, {mode(1, 1920, 1080, 1920, 1080, 60, true)}),
                    display(5, "Studio 27", 1, {mode(1, 2560, 1440, 2560, 1440, 60, true)}),
                    display(6, "Other", 1, {mode(1, 1920, 1080, 1920, 1080, 60, true)})});
    auto app = w->connect();
    auto helper = w->connect();
    auto system = app->platform();
    EXPECT_EQ(Displays::name(system, 5), "Studio 27");

    // Virtual displays are created through the helper connection and looked at through `app`. They
    // share one vendor and model, so only the name and the serial tell them apart.
    auto virtualDisplay = [&](const std::string& name, std::uint32_t serial) {
        platform::VirtualDisplayDescriptor d;
        d.name = name;
        d.vendorID = Displays::kVirtualVendor;
        d.productID = Displays::kVirtualModel;
        d.serialNumber = serial;
        auto id = helper->createVirtualDisplay(d).value();
        helper->applySettings(id, {1, {{1280, 720, 60}}});
        return id;
    };
    auto veluna = virtualDisplay("Studio 27 (Veluna)", 1);
    ASSERT_EQ(mirror(*app, 5, veluna), platform::kErrorSuccess);
    // Display 5 now takes its name from the virtual display it mirrors, without the " (Veluna)"
    // ending, while the virtual display keeps its full name.
    EXPECT_EQ(Displays::name(system, 5), "Studio 27");
    EXPECT_EQ(Displays::name(system, veluna), "Studio 27 (Veluna)");

    auto plain = virtualDisplay("Studio 27", 2);
    ASSERT_EQ(mirror(*app, 5, plain), platform::kErrorSuccess);
    // The source lacks the " (Veluna)" ending this time, so its name is not used, though it would
    // have been the right one, and the id has to serve.
    EXPECT_EQ(Displays::name(system, 5), "Display 5");
    // A display mirroring a monitor that is not one of the system's virtual displays.
    ASSERT_EQ(mirror(*app, 6, 1), platform::kErrorSuccess);
    EXPECT_EQ(Displays::name(system, 6), "Display 6");
    // Virtual displays are external displays like any other.
    auto externals = Displays::external(system, {});
    // Three displays of the world and two virtual ones; those that mirror count too. Leaving out
    // both virtual ids brings it back to three.
    EXPECT_EQ(externals.size(), 5u); // no display here is built in
    EXPECT_EQ(Displays::external(system, {veluna, plain}).size(), 3u);
}

TEST(Displays, OrientedPixelsFollowRotation) {
    auto w = world({display(1, "Main", 1, {mode(1, 3840, 2160, 3840, 2160, 60, true)})});
    auto app = w->connect();
    auto system = app->platform();
    auto d = Displays::describe(system, 1).value();
    EXPECT_EQ(Displays::orientedPixels(system, d), (Displays::Pixels{3840, 2160}));
    w->setRotation("00000001-0000-4000-8000-000000000000", 90);
    EXPECT_EQ(app->bounds(1), (platform::Rect{0, 0, 2160, 3840}));
    // `d` was read before the turn and still says 3840 x 2160, so the swap comes from the system's
    // state at the time of the call, not from the description.
    EXPECT_EQ(Displays::orientedPixels(system, d), (Displays::Pixels{2160, 3840}));
    // A square does not stand upright.
    PhysicalDisplay square = d;
    square.pixelWidth = square.pixelHeight = 2000;
    EXPECT_EQ(Displays::orientedPixels(system, square), (Displays::Pixels{2000, 2000}));
}
