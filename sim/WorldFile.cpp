/*
 * Turns JSON text into a WorldDescription that the simulation can start from, or into one message
 * that names the source and the first fault. A file is read under a size limit and the built-in
 * text comes from memory, but both go through parseWorld, so they obey the same rules. There the
 * raw text is checked, then decoded, then validated for what types cannot express, such as unique
 * IDs and references between displays. The order matters: validation needs a decoded world, and
 * duplicate members can be seen only in the raw text.
 */
#include "sim/WorldFile.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <stdexcept>

#include "core/FileRead.h"
#include "core/UUIDText.h"
#include "sim/IccProfile.h"
#include "sim/JsonCheck.h"

namespace veluna::embedded {
// The size is carried separately, so the text is passed on by length and needs no terminator.
extern const char defaultWorldJson[];
extern const std::size_t defaultWorldJsonSize;
} // namespace veluna::embedded

namespace veluna::sim {

namespace {

// The message for a file that is too large states this limit as 4 MiB, so the two must change
// together.
constexpr std::size_t kMaxWorldFileBytes = 4 * 1024 * 1024;

// Indexes count from 0, as in the file's array: at(2) gives "displays[2]".
std::string at(std::size_t i) {
    return "displays[" + std::to_string(i) + "]";
}

// Rules a world must follow beyond the types of its members; the first fault, with its path.
std::expected<void, json::DecodeError> validate(const WorldDescription& world) {
    // Each ID and UUID with the display that has it first.
    std::map<platform::DisplayID, std::size_t> ids;
    std::map<std::string, std::size_t> uuids;
    for (std::size_t i = 0; i < world.displays.size(); ++i) {
        const auto& d = world.displays[i];
        auto path = at(i);
        if (d.id == platform::kNullDisplay) return json::fail(path + ".id", "must not be 0");
        // try_emplace leaves an earlier entry in place and returns it. If displays 0 and 2 both
        // have ID 5, the fault is at displays[2].id and names displays[0].
        if (auto [first, fresh] = ids.try_emplace(d.id, i); !fresh)
            return json::fail(path + ".id", "also the ID of " + at(first->second));
        // With one letter case allowed, comparing the strings is enough to find a duplicate; the
        // same UUID in lower case would otherwise count as another.
        if (!isUUIDText(d.uuid, UUIDLetters::upperCase))
            return json::fail(path + ".uuid", "expected upper-case 8-4-4-4-12 hexadecimal text");
        if (auto [first, fresh] = uuids.try_emplace(d.uuid, i); !fresh)
            return json::fail(path + ".uuid", "also the UUID of " + at(first->second));
        if (d.sizeInMillimeters.size() != 2)
            return json::fail(path + ".sizeInMillimeters", "expected an array of two numbers");
        // The finite test is needed because a NaN is not less than 0 and would pass the second
        // test.
        for (double v : d.sizeInMillimeters)
            if (!std::isfinite(v) || v < 0)
                return json::fail(path + ".sizeInMillimeters", "expected two numbers of at least 0");
        if (d.modes.empty()) return json::fail(path + ".modes", "a display needs at least one mode");
        // Made anew for each display, so two displays may use the same mode ID but one display may
        // not use it twice.
        std::set<std::int32_t> modeIDs;
        for (std::size_t m = 0; m < d.modes.size(); ++m) {
            const auto& mode = d.modes[m];
            auto mpath = path + ".modes[" + std::to_string(m) + "]";
            if (!modeIDs.insert(mode.ioDisplayModeID).second)
                return json::fail(mpath + ".ioModeID", "used by another mode of this display");
            if (mode.width < 1 || mode.height < 1 || mode.pixelWidth < 1 || mode.pixelHeight < 1 ||
                mode.width > 32768 || mode.height > 32768 || mode.pixelWidth > 32768 ||
                mode.pixelHeight > 32768)
                return json::fail(mpath, "sizes must lie in 1...32768");
            // Equal sizes pass, and so does 1920 x 1080 points on 3840 x 2160 pixels; 1920 points
            // on 1280 pixels fails.
            if (mode.width > mode.pixelWidth || mode.height > mode.pixelHeight)
                return json::fail(mpath, "more points than pixels");
            // A rate of 0 is accepted.
            if (!std::isfinite(mode.refreshRate) || mode.refreshRate < 0)
                return json::fail(mpath + ".refreshRate", "expected a number of at least 0");
        }
        // Comes after the loop, when the set holds the IDs of all this display's modes.
        if (!modeIDs.contains(d.currentMode))
            return json::fail(path + ".currentMode", "names no mode of this display");
        // Compared exactly, so 90.5, -90 and 360 are refused, and so is a NaN, which differs from
        // all four.
        if (d.rotation && *d.rotation != 0 && *d.rotation != 90 && *d.rotation != 180 && *d.rotation != 270)
            return json::fail(path + ".rotation", "expected 0, 90, 180 or 270");
        if (d.activeOutputFormat) {
            auto count = d.outputFormats ? d.outputFormats->size() : 0;
            // With three formats, -1 to 2 pass; with no list the count is 0 and just -1 passes.
            // The cast keeps the comparison signed: against an unsigned count, -1 would turn into
            // a huge number and be refused.
            if (*d.activeOutputFormat < -1 || *d.activeOutputFormat >= static_cast<std::int64_t>(count))
                return json::fail(path + ".activeOutputFormat", "names no output format of this display");
        }
        if (d.primaries) {
            const auto& p = *d.primaries;
            for (auto [c, name] :
                 {std::pair{&p.red, "red"}, {&p.green, "green"}, {&p.blue, "blue"}, {&p.white, "white"}})
                if (!chromaticityFits(*c))
                    return json::fail(path + ".primaries." + name,
                                      "not a chromaticity (x >= 0, y > 0, x + y <= 1, x / y and "
                                      "(1 - x - y) / y below 32768)");
        }
        if (d.outputFormats && d.outputFormats->size() > 128)
            return json::fail(path + ".outputFormats", "at most 128 formats");
        // Tests whether the list is present, so even an empty one is refused on a built-in panel.
        if (d.builtin.value_or(false) && d.outputFormats)
            return json::fail(path + ".outputFormats", "a built-in panel has no output formats");
        // Written as the negation of the valid range so that a NaN, which fails both comparisons,
        // is refused.
        if (d.brightness && !(*d.brightness >= 0 && *d.brightness <= 1))
            return json::fail(path + ".brightness", "expected a number in 0...1");
        if (d.ddc) {
            std::set<std::uint8_t> codes;
            for (std::size_t v = 0; v < d.ddc->vcp.size(); ++v)
                if (!codes.insert(d.ddc->vcp[v].code).second)
                    return json::fail(path + ".ddc.vcp[" + std::to_string(v) + "].code",
                                      "used by another feature of this monitor");
        }
    }
    // A second pass, because a display may mirror one that stands later in the list.
    for (std::size_t i = 0; i < world.displays.size(); ++i) {
        const auto& d = world.displays[i];
        if (!d.mirrorOf) continue;
        auto path = at(i) + ".mirrorOf";
        if (*d.mirrorOf == d.id) return json::fail(path, "a display cannot mirror itself");
        auto master = std::find_if(world.displays.begin(), world.displays.end(),
                                   [&](const DisplayDescription& o) { return o.id == *d.mirrorOf; });
        if (master == world.displays.end()) return json::fail(path, "names no display of this world");
        // Keeps mirroring one level deep: if A mirrors B, B may not mirror C. This also rules out
        // cycles.
        if (master->mirrorOf) return json::fail(path, "names a display that mirrors another");
    }
    if (world.audio)
        if (auto valid = validateAudio(*world.audio); !valid) return valid;
    if (world.libraries)
        if (auto valid = validateLibraries(*world.libraries); !valid) return valid;
    if (world.capture) {
        std::vector<std::string> uuids;
        for (const auto& d : world.displays)
            uuids.push_back(d.uuid);
        // Returns the capture check's result directly, so a new rule that must hold for worlds
        // with capture has to go before this block.
        return validateCapture(*world.capture, uuids);
    }
    return {};
}

} // namespace

std::expected<WorldDescription, std::string> parseWorld(std::string_view text, const std::string& source) {
    // A parsed value would keep only the last of two equal members, so the text is checked first.
    constexpr JsonCheck kWorldText{.uniqueMembers = true, .noNulCharacters = true, .noByteOrderMark = true};
    if (auto checked = kWorldText.check(text); !checked)
        return std::unexpected(source + ": " + checked.error().describe());
    // Without strict keys, a misspelt optional member would read as absent and silently take its
    // default.
    auto world = json::decodeText<WorldDescription>(text, json::Options{.rejectUnknownKeys = true});
    if (!world) return std::unexpected(source + ": " + world.error().describe());
    if (auto valid = validate(*world); !valid)
        return std::unexpected(source + ": " + valid.error().describe());
    return *world;
}

std::expected<WorldDescription, std::string> readWorldFile(const std::string& path) {
    // Only a regular file: opening a pipe or a device could wait for ever.
    auto bytes = readFile(path, kMaxWorldFileBytes, FileKinds::regularOnly);
    if (!bytes) {
        switch (bytes.error().kind) {
        case FileReadFault::Kind::tooLarge:
            return std::unexpected(path + ": larger than 4 MiB");
        case FileReadFault::Kind::notRegularFile:
            return std::unexpected(path + ": not a regular file");
        case FileReadFault::Kind::unreadable:
            // Leaves the switch for the general message below.
            break;
        }
        return std::unexpected(path + ": cannot be read");
    }
    // The path serves as the source, so faults in the content name the file too.
    return parseWorld(toString(*bytes), path);
}

// Parses the text again on each call, so each caller gets a world of its own to change.
WorldDescription defaultWorld() {
    auto world = parseWorld(std::string_view(embedded::defaultWorldJson, embedded::defaultWorldJsonSize),
                            "built-in default world");
    // The built-in world is part of the program and checked by its tests.
    if (!world) throw std::logic_error(world.error());
    return *world;
}

} // namespace veluna::sim
