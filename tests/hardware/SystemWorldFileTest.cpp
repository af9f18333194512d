/*
 * Checks that the optional sections of a world file are parsed strictly and that errors name the
 * exact field. Each text is wrapped around one valid display by world(), then given to
 * sim::parseWorld, and the result is either accepted or compared with the full message. The last
 * test goes on to build a World and reads the version through a connection.
 */
#include <gtest/gtest.h>

#include "sim/World.h"
#include "sim/WorldFile.h"

using namespace veluna;

namespace {

// Valid by itself, so an error in a test can only come from the section added to it.
constexpr const char* kDisplay = R"({"id": 1, "uuid": "3C1E9A52-7B44-4D0F-9E21-6A8B5C0D1F01", "name": "P",
    "vendor": 1, "model": 1, "serial": 0, "sizeInMillimeters": [0, 0], "origin": {"x": 0, "y": 0},
    "currentMode": 1, "modes": [{"ioModeID": 1, "width": 800, "height": 600, "pixelWidth": 800,
    "pixelHeight": 600, "refreshRate": 60}]})";

// The comma is added only with a section, as JSON allows none before the closing brace.
std::string world(const std::string& sections) {
    return std::string(R"({"displays": [)") + kDisplay + "]" + (sections.empty() ? "" : ", " + sections) +
           "}";
}

TEST(SystemWorldFile, SectionsAreReadStrictly) {
    struct Case {
        const char* sections;
        const char* error; // nullptr: valid
    };
    // Paths count from 0 and a duplicate is blamed on its later occurrence, so two devices with id
    // 7 give devices[1]. Class names must be unique across libraries, not just within one. A
    // volume of 1.25 is accepted.
    const Case cases[] = {
        {R"("audio": {"devices": [{"id": 7, "name": "Out", "volume": 1.25}], "defaultOutput": 7})", nullptr},
        {R"("audio": {"devices": [{"id": 1, "name": "Out"}]})", "audio.devices[0].id: must be 2 or more"},
        {R"("audio": {"devices": [{"id": 7, "name": "A"}, {"id": 7, "name": "B"}]})",
         "audio.devices[1].id: used by another device"},
        {R"("audio": {"devices": [], "defaultOutput": 7})", "audio.defaultOutput: names no device"},
        {R"("audio": {"devices": [{"id": 7, "name": "Out", "volume": "loud"}]})",
         "audio.devices[0].volume: expected a number"},
        {R"("appearance": {"dark": true, "tint": 1})", "appearance.tint: unknown field"},
        {R"("operatingSystemVersion": 15)", "operatingSystemVersion: expected a string"},
        {R"("libraries": [])", nullptr},
        {R"("libraries": [{"path": "/L", "symbols": ["SLSGetAppearanceThemeLegacy"]}, {"path": "/L"}])",
         "libraries[1].path: listed twice"},
        {R"("libraries": [{"path": "/L", "symbols": ["dlopen"]}])",
         "libraries[0].symbols[0]: names no function the simulated system implements"},
        {R"("libraries": [{"path": "/L", "classes": [{"name": "MPDisplay", "methods": [{"selector": "explode", "types": "v16@0:8"}]}]}])",
         "libraries[0].classes[0].methods[0].selector: names no method the simulated system implements"},
        {R"("libraries": [{"path": "/L", "classes": [{"name": "MPDisplay", "methods": [{"selector": "orientation", "types": "i16"}]}]}])",
         "libraries[0].classes[0].methods[0].types: not a method type encoding"},
        {R"("libraries": [{"path": "/L", "classes": [{"name": "MPDisplay", "methods": []}]}, {"path": "/M", "classes": [{"name": "MPDisplay", "methods": []}]}])",
         "libraries[1].classes[0].name: listed twice"},
    };
    for (const auto& c : cases) {
        auto parsed = sim::parseWorld(world(c.sections), "w");
        // error() is read only after a failed parse: the first branch streams it when the
        // expectation fails, and the second substitutes "valid" for a success.
        if (!c.error)
            EXPECT_TRUE(parsed) << c.sections << ": " << parsed.error();
        else
            EXPECT_EQ(parsed ? std::string("valid") : parsed.error(), std::string("w: ") + c.error)
                << c.sections;
    }
}

TEST(SystemWorldFile, TheSystemsVersionTextIsTheWorldsOwn) {
    // The raw string needs its own delimiter w, because the version text contains a parenthesis
    // followed by a quote, which would end a plain one early.
    auto parsed = sim::parseWorld(world(R"w("operatingSystemVersion": "Version 9.9 (Build 9Z9)")w"), "w");
    ASSERT_TRUE(parsed) << parsed.error();
    sim::World named(*parsed);
    EXPECT_EQ(named.connect()->platform().systemInfo->operatingSystemVersion(), "Version 9.9 (Build 9Z9)");
}

} // namespace
