// World files: the text `velunasim --world FILE` reads. A world that is accepted keeps its rules,
// writes back to text that reads as the same world, and a simulated Mac starts from it and answers
// every query about its displays.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>

#include "core/UUIDText.h"
#include "engine/virtual/ICC.h"
#include "fuzz/FuzzCheck.h"
#include "sim/World.h"
#include "sim/wire/Codecs.h"

using namespace veluna;
using fuzz::require;

namespace {

// Holds an accepted world to its limits before any simulation starts; a failure here means the
// parser let a bad world through.
void checkRules(const sim::WorldDescription& world) {
    std::set<platform::DisplayID> ids;
    std::set<std::string> uuids;
    for (const auto& d : world.displays) {
        // Inserting records the ID and tests it at once, since second is false for a repeat. Zero
        // is kNullDisplay, the "mirrors nothing" answer, so no display may have it.
        require(d.id != 0 && ids.insert(d.id).second, "display IDs are non-zero and distinct");
        require(isUUIDText(d.uuid, UUIDLetters::upperCase) && uuids.insert(d.uuid).second,
                "UUIDs are well-formed and distinct");
        require(d.sizeInMillimeters.size() == 2 && d.sizeInMillimeters[0] >= 0 && d.sizeInMillimeters[1] >= 0,
                "a physical size");
        require(!d.modes.empty(), "at least one mode");
        bool current = false;
        for (const auto& m : d.modes) {
            for (auto side : {m.width, m.height, m.pixelWidth, m.pixelHeight})
                require(side >= 1 && side <= 32768, "mode sizes lie in 1...32768");
            // Zero passes because it means an unknown rate; NaN fails, as it compares false with
            // everything.
            require(m.refreshRate >= 0, "a refresh rate");
            // One match on the mode ID is enough: with IDs 3, 5, 7 and current mode 5, this turns
            // true at the second and stays so.
            current = current || m.ioDisplayModeID == d.currentMode;
        }
        require(current, "the current mode is one of the display's");
        if (d.rotation)
            require(*d.rotation == 0 || *d.rotation == 90 || *d.rotation == 180 || *d.rotation == 270,
                    "a rotation");
        if (d.outputFormats) require(d.outputFormats->size() <= 128, "output formats");
    }
}

// Call it after checkRules, so that a failure here points at the simulation and not at a malformed
// description.
void checkWorld(const sim::WorldDescription& spec) {
    sim::World world(spec);
    auto online = world.onlineDisplayList();
    require(online.has_value(), "the online list");
    for (const auto& d : spec.displays) {
        auto r = world.bounds(d.id);
        require(r.width >= 0 && r.height >= 0, "bounds");
        auto mode = world.currentMode(d.id);
        auto modes = world.allModes(d.id);
        // Either query may give nothing, which is accepted; only when both answer must the mode
        // equal a listed one as a whole value, not just by ID.
        if (mode && modes)
            require(std::find(modes->begin(), modes->end(), *mode) != modes->end(),
                    "the current mode is listed");
        // These results are dropped: the calls only have to return without a crash or a sanitizer
        // report.
        world.pixelsWide(d.id);
        world.pixelsHigh(d.id);
        world.screenSize(d.id);
        world.isInMirrorSet(d.id);
        world.mirrorsDisplay(d.id);
        if (auto icc = world.colorSpaceICCData(d.id)) {
            auto primaries = ICC::primaries(*icc);
            require(primaries.has_value(), "a factory profile has readable primaries");
        }
        if (auto info = world.deviceInfo(d.uuid)) fuzz::requireRoundTrip(*info, "a profile registration");
        world.outputModes(d.id, d.currentMode, 256);
    }
    world.screens();
    world.displayList(64);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The view copies nothing and the input has no terminator, so its length must travel with it.
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto world = sim::parseWorld(text, "input");
    // Rejecting malformed text is a normal outcome, not a failure.
    if (!world) return 0;
    checkRules(*world);
    // Written back, the world reads as itself.
    auto written = json::encode(*world).dump();
    auto again = sim::parseWorld(written, "written");
    // Compares with the first written text, not the input, whose spacing may differ. Testing again
    // first keeps a failed second parse from being dereferenced.
    require(again && json::encode(*again).dump() == written, "a world writes back as itself");
    checkWorld(*world);
    return 0;
}
