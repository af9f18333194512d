#pragma once
// One display the simulated Mac knows: a monitor of the world file or a virtual display.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "veluna/platform/DisplayTypes.h"
#include "veluna/platform/OutputFormats.h"

namespace veluna::sim::world {

// A process identity of the world.
using Identity = std::uint64_t;

struct Display {
    platform::DisplayID id = 0;
    std::string uuid, name;
    std::uint32_t vendor = 0, model = 0, serial = 0;
    bool builtin = false;
    platform::SizeMM mm;
    std::vector<platform::DisplayMode> modes;
    std::optional<std::int32_t> currentMode;
    std::int32_t x = 0, y = 0;
    platform::DisplayID mirrorOf = 0;
    bool connected = true, enabled = true;
    double rotation = 0;
    std::vector<platform::OutputFormat> formats;
    std::int32_t activeFormat = -1;
    std::optional<Identity> owner; // virtual displays only
    std::uint32_t maxPixelsWide = 0, maxPixelsHigh = 0;
    Bytes factoryICC;          // empty: no profile
    bool colorSpaceICC = true; // false: the colour space gives no ICC data, the profile still does
    bool nightShift = true, trueTone = false; // the colour adaptations it supports
    std::set<std::int32_t> fixedOrientation;  // IO mode IDs that cannot rotate

    // Connected, powered on and not one that mirrors another: the display has a place on the desktop.
    bool onDesk() const { return connected && enabled && !mirrorOf; }
};

} // namespace veluna::sim::world
