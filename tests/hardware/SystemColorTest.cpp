/*
 * Checks that dark mode, Night Shift and True Tone are read and switched through SystemColor only
 * when the private libraries offer what it needs. Each table row edits the libraries, starts a
 * process on that world, then compares what SystemColor reports with the state the world holds.
 * Two further tests keep the libraries intact and let the system itself stand in the way, through
 * displays without support or a refused change.
 */
#include <gtest/gtest.h>

#include "app/hardware/SystemColor.h"
#include "hardware/HardwareFixture.h"

using namespace veluna;
using namespace veluna::test;
using sim::PrivateClasses::kCoreBrightness;
using sim::PrivateClasses::kSkyLight;

namespace {

struct Case {
    const char* what;
    // Selects the toggle under test, and with it the piece of world state that held() reads.
    SystemColor color;
    Edit edit;
    std::optional<bool> value; // in the built-in world: light, Night Shift off, True Tone on
    bool switches;             // set(!value) succeeds
};

// Makes GoogleTest show the description in place of the bytes of the struct.
inline void PrintTo(const Case& c, std::ostream* os) {
    *os << c.what;
}

class SystemColorShapes : public ::testing::TestWithParam<Case> {};

TEST_P(SystemColorShapes, ReadsAndSwitchesOnlyWhatHasTheExpectedShape) {
    const auto& c = GetParam();
    auto world = worldWith(c.edit);
    Process app(*world);
    // Asks the world directly, so the state is still known in rows where the libraries are broken
    // and value() gives nullopt.
    auto held = [&] {
        if (c.color == SystemColor::appearance) return world->darkAppearance();
        return world
            ->adaptation(c.color == SystemColor::nightShift ? platform::Adaptation::nightShift
                                                            : platform::Adaptation::trueTone)
            .enabled;
    };
    // The target is the opposite of this, so a successful switch always shows. True Tone starts on
    // and is switched off, while the other two start off and are switched on.
    const bool before = held();
    EXPECT_EQ(c.color.value(app.system), c.value);
    const bool wanted = !before;
    EXPECT_EQ(c.color.set(app.system, wanted), c.switches);
    // What the system holds changed exactly when the switch was reported.
    EXPECT_EQ(held(), c.switches ? wanted : before);
}

// A nullopt value and a failed switch are separate outcomes. With a retyped setter, Night Shift
// and True Tone can still be read but not switched, whereas dark mode without its setter cannot be
// read either. The status row keeps the selector and alters only the record behind the pointer, so
// the match has to cover the record's layout too.
const Case kCases[] = {
    {"dark mode", SystemColor::appearance, noEdit(), false, true},
    {"dark mode without the library", SystemColor::appearance, withoutLibrary(kSkyLight), std::nullopt,
     false},
    {"dark mode without the getter", SystemColor::appearance, withoutSymbol("SLSGetAppearanceThemeLegacy"),
     std::nullopt, false},
    {"dark mode without the setter", SystemColor::appearance, withoutSymbol("SLSSetAppearanceThemeLegacy"),
     std::nullopt, false},

    {"night shift", SystemColor::nightShift, noEdit(), false, true},
    {"night shift without the library", SystemColor::nightShift, withoutLibrary(kCoreBrightness),
     std::nullopt, false},
    {"night shift without the class", SystemColor::nightShift, withoutClass("CBBlueLightClient"),
     std::nullopt, false},
    {"night shift of another root", SystemColor::nightShift, notFromRoot("CBBlueLightClient"), std::nullopt,
     false},
    {"night shift without the status", SystemColor::nightShift,
     withoutMethod("CBBlueLightClient", "getBlueLightStatus:"), std::nullopt, false},
    {"night shift status of another record", SystemColor::nightShift,
     retyped("CBBlueLightClient", "getBlueLightStatus:", "B24@0:8^{?=BBBi{?=ii}QB}16"), std::nullopt, false},
    {"night shift setter of another shape", SystemColor::nightShift,
     retyped("CBBlueLightClient", "setEnabled:", "v20@0:8B16"), false, false},

    {"true tone", SystemColor::trueTone, noEdit(), true, true},
    {"true tone without the class", SystemColor::trueTone, withoutClass("CBTrueToneClient"), std::nullopt,
     false},
    {"true tone without supported", SystemColor::trueTone, withoutMethod("CBTrueToneClient", "supported"),
     std::nullopt, false},
    {"true tone with supported of another type", SystemColor::trueTone,
     retyped("CBTrueToneClient", "supported", "i16@0:8"), std::nullopt, false},
    {"true tone without enabled", SystemColor::trueTone, withoutMethod("CBTrueToneClient", "enabled"),
     std::nullopt, false},
    {"true tone setter taking an integer", SystemColor::trueTone,
     retyped("CBTrueToneClient", "setEnabled:", "B20@0:8i16"), true, false},
};

INSTANTIATE_TEST_SUITE_P(Toggles, SystemColorShapes, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return testName(info.param.what); });

TEST(SystemColor, UnavailableWhenNoOnlineDisplaySupportsIt) {
    // Only the built-in panel has True Tone; with it powered off none does, and every display here
    // is without Night Shift, so the status reports it unavailable although the call succeeds.
    auto world = worldWith(noEdit(), R"({"displays": [
        {"id": 2, "uuid": "8F2D4C61-0A9B-4E37-B5C8-2D7E1F3A9B02", "name": "Corvid QH27",
         "vendor": 1, "model": 2, "serial": 3, "sizeInMillimeters": [600, 340], "origin": {"x": 0, "y": 0},
         "currentMode": 1, "nightShift": false,
         "modes": [{"ioModeID": 1, "width": 1920, "height": 1080, "pixelWidth": 1920, "pixelHeight": 1080,
                    "refreshRate": 60}]}],
        "colorAdaptation": {"nightShift": true, "trueTone": true}})");
    Process app(*world);
    // The world has both adaptations stored as enabled, yet the value is unknown: a stored setting
    // does not count without a display that supports it.
    EXPECT_EQ(SystemColor(SystemColor::nightShift).value(app.system), std::nullopt);
    // False is the opposite of the stored value, so this asks for a real change and cannot pass as
    // a request for what already holds.
    EXPECT_FALSE(SystemColor(SystemColor::nightShift).set(app.system, false));
    EXPECT_EQ(SystemColor(SystemColor::trueTone).value(app.system), std::nullopt);
    EXPECT_FALSE(SystemColor(SystemColor::trueTone).set(app.system, false));
    // The refused call must leave the stored setting alone.
    EXPECT_TRUE(world->adaptation(platform::Adaptation::trueTone).enabled);
}

// The library functions are all present here, so finding them is not enough: set has to notice
// that the system did not change.
TEST(SystemColor, DarkModeRefusedBySystemIsNotReportedAsSwitched) {
    auto world = worldWith(noEdit());
    Process app(*world);
    world->refuseAppearanceChanges(true);
    EXPECT_FALSE(SystemColor(SystemColor::appearance).set(app.system, true));
    // False and not nullopt, because reading goes on working while changes are refused.
    EXPECT_EQ(SystemColor(SystemColor::appearance).value(app.system), false);
    world->refuseAppearanceChanges(false);
    // The same process succeeds once the refusal is lifted, so an earlier failure must not be
    // remembered.
    EXPECT_TRUE(SystemColor(SystemColor::appearance).set(app.system, true));
    EXPECT_TRUE(world->darkAppearance());
}

} // namespace
