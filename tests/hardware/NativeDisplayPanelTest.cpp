/*
 * Checks the native panel wrapper on a desk of two displays, first with the private framework
 * intact and then with classes, methods or type encodings changed. Panels builds the edited world
 * and a process on it; tests obtain their panels through that process and compare the results with
 * what the world itself holds. A setter's return value and its real effect are therefore checked
 * separately. One table drives the altered shapes, and the other tests run on the unedited
 * framework.
 */
#include <gtest/gtest.h>

#include "app/hardware/NativeDisplayPanel.h"
#include "engine/virtual/DisplayOutputColor.h"
#include "hardware/HardwareFixture.h"

using namespace veluna;
using namespace veluna::test;
using sim::PrivateClasses::kMonitorPanel;

namespace {

// A built-in panel that cannot rotate, and a monitor with SDR and HDR formats whose 1280 x 720
// mode cannot rotate either.
constexpr const char* kDesk = R"({"displays": [
    {"id": 1, "uuid": "3C1E9A52-7B44-4D0F-9E21-6A8B5C0D1F01", "name": "Built-in Display", "builtin": true,
     "vendor": 1, "model": 1, "serial": 0, "sizeInMillimeters": [300, 200], "origin": {"x": 0, "y": 0},
     "currentMode": 1,
     "modes": [{"ioModeID": 1, "width": 1512, "height": 982, "pixelWidth": 3024, "pixelHeight": 1964,
                "refreshRate": 120}]},
    {"id": 2, "uuid": "8F2D4C61-0A9B-4E37-B5C8-2D7E1F3A9B02", "name": "Corvid QH27",
     "vendor": 2, "model": 2, "serial": 2, "sizeInMillimeters": [600, 340], "origin": {"x": 1512, "y": 0},
     "currentMode": 10,
     "modes": [{"ioModeID": 10, "width": 2560, "height": 1440, "pixelWidth": 2560, "pixelHeight": 1440,
                "refreshRate": 60},
               {"ioModeID": 11, "width": 1280, "height": 720, "pixelWidth": 1280, "pixelHeight": 720,
                "refreshRate": 60, "rotatable": false}],
     "outputFormats": [{"bitDepth": 8, "range": 1, "transferFunction": 0, "pixelEncoding": 0},
                       {"bitDepth": 10, "range": 1, "transferFunction": 0, "pixelEncoding": 0},
                       {"bitDepth": 10, "range": 1, "transferFunction": 16, "pixelEncoding": 0}],
     "activeOutputFormat": 1}]})";
// These must match the display ids in kDesk.
constexpr platform::DisplayID kBuiltin = 1, kMonitor = 2;

struct Panels {
    explicit Panels(const Edit& edit = {}) : world(worldWith(edit, kDesk)), app(*world) {}
    std::map<platform::DisplayID, NativeDisplayPanel> connected() const {
        return NativeDisplayPanel::connected(app.system);
    }
    // Gives nullopt when the display is not listed, and otherwise a copy, because the map it was
    // found in ends with this call.
    std::optional<NativeDisplayPanel> monitor() const {
        auto all = connected();
        auto it = all.find(kMonitor);
        if (it == all.end()) return std::nullopt;
        return it->second;
    }
    // Declared before app, whose constructor connects to *world, and so destroyed after it.
    std::unique_ptr<sim::World> world;
    Process app;
};

TEST(NativeDisplayPanel, ListsEveryOnlineDisplayWithItsName) {
    Panels p;
    auto all = p.connected();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all.at(kBuiltin).name(), "Built-in Display");
    EXPECT_EQ(all.at(kMonitor).name(), "Corvid QH27");
}

// What the monitor's operations give when the framework has another shape.
struct Case {
    // Also the source of the test's name through testName, so it must stay unique once reduced to
    // letters and digits.
    const char* what;
    Edit edit;
    // When false the test stops after checking this, and the remaining expectations of the row are
    // not consulted.
    bool listed;
    bool named;
    // Covers reading and writing together: hdr() has a value, setHDR succeeds and the world's
    // preference changes, or none of these.
    bool hdrKnown;
    // Likewise for rotation() and setRotation, with the turned bounds as the visible effect.
    bool rotationKnown;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as raw bytes.
inline void PrintTo(const Case& c, std::ostream* os) {
    *os << c.what;
}

class PanelShapes : public ::testing::TestWithParam<Case> {};

TEST_P(PanelShapes, OperationsNeedTheirMethodsWithTheirEncodings) {
    const auto& c = GetParam();
    Panels p(c.edit);
    auto monitor = p.monitor();
    ASSERT_EQ(monitor.has_value(), c.listed);
    if (!monitor) return;
    EXPECT_EQ(monitor->name().has_value(), c.named);
    EXPECT_EQ(monitor->hdr().has_value(), c.hdrKnown);
    EXPECT_EQ(monitor->rotation().has_value(), c.rotationKnown);
    // Taken before the setters run, since a successful rotation swaps width and height.
    auto bounds = p.world->bounds(kMonitor);
    EXPECT_EQ(monitor->setHDR(true), c.hdrKnown);
    EXPECT_EQ(monitor->setRotation(90), c.rotationKnown);
    // Nothing of another shape was called: the system changed only through what was known.
    EXPECT_EQ(p.world->displayPanel(kMonitor)->prefersHDR, c.hdrKnown);
    // kDesk starts the monitor at 2560 x 1440, so the width becomes 1440 when rotation is known
    // and stays 2560 otherwise.
    EXPECT_EQ(p.world->bounds(kMonitor).width, c.rotationKnown ? bounds.height : bounds.width);
}

// The four flags are listed, named, hdrKnown and rotationKnown. Encodings give the return type and
// frame size, then each argument with its offset: "v20@0:8B16" returns void and takes a Boolean at
// 16, after self at 0 and the selector at 8. Faults in the manager, the display class or displayID
// hide the display altogether, while others cost only their own feature. HDR and rotation each
// need their whole group of methods, so losing just the setter makes the reading unknown too.
const Case kCases[] = {
    {"everything", noEdit(), true, true, true, true},
    {"no framework", withoutLibrary(kMonitorPanel), false, false, false, false},
    {"no manager", withoutClass("MPDisplayMgr"), false, false, false, false},
    {"manager of another root", notFromRoot("MPDisplayMgr"), false, false, false, false},
    {"no display list", withoutMethod("MPDisplayMgr", "displays"), false, false, false, false},
    {"display list that is no object", retyped("MPDisplayMgr", "displays", "i16@0:8"), false, false, false,
     false},
    {"no display class", withoutClass("MPDisplay"), false, false, false, false},
    {"unsigned display ID", retyped("MPDisplay", "displayID", "I16@0:8"), false, false, false, false},
    {"display ID taking an argument", retyped("MPDisplay", "displayID", "i20@0:8i16"), false, false, false,
     false},
    {"no name", withoutMethod("MPDisplay", "displayName"), true, false, true, true},
    {"no HDR modes query", withoutMethod("MPDisplay", "hasHDRModes"), true, true, false, true},
    {"HDR modes as an integer", retyped("MPDisplay", "hasHDRModes", "i16@0:8"), true, true, false, true},
    {"no HDR preference", withoutMethod("MPDisplay", "preferHDRModes"), true, true, false, true},
    {"HDR setter without argument", retyped("MPDisplay", "setPreferHDRModes:", "v16@0:8"), true, true, false,
     true},
    {"HDR setter taking an integer", retyped("MPDisplay", "setPreferHDRModes:", "v20@0:8i16"), true, true,
     false, true},
    {"HDR setter returning a Boolean", retyped("MPDisplay", "setPreferHDRModes:", "B20@0:8B16"), true, true,
     false, true},
    {"no orientation query", withoutMethod("MPDisplay", "canChangeOrientation"), true, true, true, false},
    {"orientation as a Boolean", retyped("MPDisplay", "orientation", "B16@0:8"), true, true, true, false},
    {"no orientation setter", withoutMethod("MPDisplay", "setOrientation:"), true, true, true, false},
    {"orientation setter taking a Boolean", retyped("MPDisplay", "setOrientation:", "v20@0:8B16"), true, true,
     true, false},
};

INSTANTIATE_TEST_SUITE_P(Framework, PanelShapes, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return testName(info.param.what); });

// Reads the result back through DisplayOutputColor as well as the panel, so the switch must reach
// the output format and not just a stored preference.
TEST(NativeDisplayPanel, HDRThroughThePanelIsTheActiveOutputFormat) {
    Panels p;
    auto monitor = p.monitor().value();
    // The active format in kDesk is index 1, 10-bit with transfer function 0. Comparing the
    // optional with false also demands that it holds a value, since nullopt would not be equal.
    EXPECT_EQ(monitor.hdr(), false);
    ASSERT_TRUE(monitor.setHDR(true));
    EXPECT_EQ(monitor.hdr(), true);
    auto active = DisplayOutputColor::current(p.app.system, kMonitor);
    ASSERT_TRUE(active);
    EXPECT_TRUE(active->isHDR());
    EXPECT_EQ(active->bitDepth, 10u); // the HDR counterpart of the 10-bit format that was active

    ASSERT_TRUE(monitor.setHDR(false));
    EXPECT_FALSE(DisplayOutputColor::current(p.app.system, kMonitor)->isHDR());
    EXPECT_EQ(monitor.hdr(), false);
}

// kDesk gives the built-in panel no output formats. Its state must then be unknown rather than
// off, and switching must fail.
TEST(NativeDisplayPanel, DisplayWithoutHDRModesCannotSwitchHDR) {
    Panels p;
    // Copied out of the map, which is a temporary and is gone after this statement.
    auto builtin = p.connected().at(kBuiltin);
    EXPECT_EQ(builtin.hdr(), std::nullopt);
    EXPECT_FALSE(builtin.setHDR(true));
}

TEST(NativeDisplayPanel, RotationTurnsTheBounds) {
    Panels p;
    auto monitor = p.monitor().value();
    EXPECT_EQ(monitor.rotation(), 0);
    ASSERT_TRUE(monitor.setRotation(90));
    EXPECT_EQ(monitor.rotation(), 90);
    // Read from the world, not the panel: 2560 x 1440 turned by 90 degrees must be 1440 x 2560.
    auto bounds = p.world->bounds(kMonitor);
    EXPECT_EQ(bounds.width, 1440);
    EXPECT_EQ(bounds.height, 2560);
    // 45 is no quarter turn, and -90 and 360 are refused rather than folded into 270 and 0. The
    // rotation already set must survive each refusal.
    for (int degrees : {45, -90, 360}) {
        EXPECT_FALSE(monitor.setRotation(degrees)) << degrees;
        EXPECT_EQ(monitor.rotation(), 90) << degrees;
    }
}

// Whether a display can rotate depends on its current mode as well as the display: the same
// monitor that turns at 2560 x 1440 refuses in mode 11, which kDesk marks as not rotatable.
TEST(NativeDisplayPanel, ModeThatCannotRotateRefusesRotation) {
    Panels p;
    auto& displays = *p.app.system.displays;
    auto config = displays.beginConfiguration().value();
    platform::DisplayMode small;
    auto modes = displays.allModes(kMonitor).value(); // kept: the loop must not run over a temporary
    for (const auto& m : modes)
        if (m.ioDisplayModeID == 11) small = m;
    ASSERT_EQ(displays.configureDisplayWithDisplayMode(config, kMonitor, small), platform::kErrorSuccess);
    // The mode set above is part of an open configuration, and completing it comes before the
    // panel is fetched and asked.
    ASSERT_EQ(displays.completeConfiguration(config, platform::ConfigureOption::forSession),
              platform::kErrorSuccess);

    auto monitor = p.monitor().value();
    // Unknown rather than 0, although the display is plainly upright: a rotation is reported only
    // where it could be changed.
    EXPECT_EQ(monitor.rotation(), std::nullopt);
    EXPECT_FALSE(monitor.setRotation(90));
    // The system refuses it too, whoever asks.
    EXPECT_FALSE(p.app.connection->setPanelOrientation(kMonitor, 90));
    // 1280 shows both that the mode switch took effect and that neither refused rotation turned
    // the display, which would have made it 720 wide.
    EXPECT_EQ(p.world->bounds(kMonitor).width, 1280);
    // A built-in panel cannot rotate in any mode.
    EXPECT_EQ(p.connected().at(kBuiltin).rotation(), std::nullopt);
}

} // namespace
