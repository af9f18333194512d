#pragma once
// The JSON form of a world: the displays a simulated Mac starts with. Read strictly: an unknown
// or mistyped member fails with the file and the field named (docs/WORLD.md).

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Json.h"
#include "sim/CaptureDescription.h"
#include "sim/SystemDescription.h"
#include "sim/wire/Codecs.h"
#include "veluna/platform/DisplayTypes.h"
#include "veluna/platform/OutputFormats.h"

namespace veluna::sim {

struct ModeDescription {
    std::int32_t ioDisplayModeID = 0; // "ioModeID" in the file
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t pixelWidth = 0;
    std::int64_t pixelHeight = 0;
    double refreshRate = 0;
    std::optional<bool> native;           // sets the native IO flag
    std::optional<bool> usableForDesktop; // default true
    std::optional<bool> rotatable;        // default true, false on a built-in panel

    static constexpr auto jsonFields() {
        using T = ModeDescription;
        return std::tuple{json::field("ioModeID", &T::ioDisplayModeID),
                          json::field("width", &T::width),
                          json::field("height", &T::height),
                          json::field("pixelWidth", &T::pixelWidth),
                          json::field("pixelHeight", &T::pixelHeight),
                          json::field("refreshRate", &T::refreshRate),
                          json::field("native", &T::native),
                          json::field("usableForDesktop", &T::usableForDesktop),
                          json::field("rotatable", &T::rotatable)};
    }
};

struct OriginDescription {
    std::int32_t x = 0;
    std::int32_t y = 0;
    static constexpr auto jsonFields() {
        return std::tuple{json::field("x", &OriginDescription::x), json::field("y", &OriginDescription::y)};
    }
};

// One VCP feature a monitor answers over DDC/CI.
struct VcpDescription {
    std::uint8_t code = 0;
    std::uint16_t current = 0;
    std::uint16_t maximum = 0;
    static constexpr auto jsonFields() {
        using T = VcpDescription;
        return std::tuple{json::field("code", &T::code), json::field("current", &T::current),
                          json::field("maximum", &T::maximum)};
    }
};

// A written value the monitor keeps as another (a colour preset it maps).
struct VcpMapDescription {
    std::uint8_t code = 0;
    std::uint16_t from = 0;
    std::uint16_t to = 0;
    static constexpr auto jsonFields() {
        using T = VcpMapDescription;
        return std::tuple{json::field("code", &T::code), json::field("from", &T::from),
                          json::field("to", &T::to)};
    }
};

// A monitor that speaks DDC/CI.
struct DDCDescription {
    std::vector<VcpDescription> vcp;
    std::optional<std::vector<VcpMapDescription>> mapped;
    std::optional<bool> silentAfterInput; // stops answering once its input is switched
    static constexpr auto jsonFields() {
        using T = DDCDescription;
        return std::tuple{json::field("vcp", &T::vcp), json::field("mapped", &T::mapped),
                          json::field("silentAfterInput", &T::silentAfterInput)};
    }
};

struct DisplayDescription {
    platform::DisplayID id = 0;
    std::string uuid;
    std::string name;
    std::uint32_t vendor = 0;
    std::uint32_t model = 0;
    std::uint32_t serial = 0;
    std::optional<bool> builtin;
    std::vector<double> sizeInMillimeters; // [width, height]
    OriginDescription origin;
    std::int32_t currentMode = 0; // an ioModeID of `modes`
    std::vector<ModeDescription> modes;
    std::optional<platform::DisplayID> mirrorOf;
    std::optional<bool> connected; // default true
    std::optional<bool> enabled;   // powered on; default true
    std::optional<double> rotation;
    std::optional<std::vector<platform::OutputFormat>> outputFormats;
    std::optional<std::int32_t> activeOutputFormat;
    std::optional<platform::Primaries> primaries; // of the factory profile; sRGB when absent
    std::optional<bool> factoryProfile;           // default true; false: the display has no profile
    std::optional<bool> nightShift;               // supports Night Shift; default true
    std::optional<bool> trueTone;                 // supports True Tone; default false
    std::optional<bool> colorSpaceICC;            // default true; false: its colour space gives no ICC data
    std::optional<DDCDescription> ddc;            // none: the monitor does not speak DDC/CI
    std::optional<double> brightness;             // the system's own brightness control (built in: 0.8)

    static constexpr auto jsonFields() {
        using T = DisplayDescription;
        return std::tuple{json::field("id", &T::id),
                          json::field("uuid", &T::uuid),
                          json::field("name", &T::name),
                          json::field("vendor", &T::vendor),
                          json::field("model", &T::model),
                          json::field("serial", &T::serial),
                          json::field("builtin", &T::builtin),
                          json::field("sizeInMillimeters", &T::sizeInMillimeters),
                          json::field("origin", &T::origin),
                          json::field("currentMode", &T::currentMode),
                          json::field("modes", &T::modes),
                          json::field("mirrorOf", &T::mirrorOf),
                          json::field("connected", &T::connected),
                          json::field("enabled", &T::enabled),
                          json::field("rotation", &T::rotation),
                          json::field("outputFormats", &T::outputFormats),
                          json::field("activeOutputFormat", &T::activeOutputFormat),
                          json::field("primaries", &T::primaries),
                          json::field("factoryProfile", &T::factoryProfile),
                          json::field("nightShift", &T::nightShift),
                          json::field("trueTone", &T::trueTone),
                          json::field("colorSpaceICC", &T::colorSpaceICC),
                          json::field("ddc", &T::ddc),
                          json::field("brightness", &T::brightness)};
    }
};

struct WorldDescription {
    std::vector<DisplayDescription> displays;
    std::optional<AudioDescription> audio;                     // none: no audio device
    std::optional<AppearanceDescription> appearance;           // none: light
    std::optional<ColorAdaptationDescription> colorAdaptation; // none: both off
    std::optional<std::vector<LibraryDescription>> libraries;  // none: the private libraries of a Mac
    std::optional<std::string> operatingSystemVersion;         // none: kDefaultSystemVersion
    std::optional<CaptureDescription> capture; // none: granted on request, no other application
    static constexpr auto jsonFields() {
        using T = WorldDescription;
        return std::tuple{json::field("displays", &T::displays),
                          json::field("audio", &T::audio),
                          json::field("appearance", &T::appearance),
                          json::field("colorAdaptation", &T::colorAdaptation),
                          json::field("libraries", &T::libraries),
                          json::field("operatingSystemVersion", &T::operatingSystemVersion),
                          json::field("capture", &T::capture)};
    }
};

// "<source>: <field path>: <what is wrong>".
std::expected<WorldDescription, std::string> parseWorld(std::string_view text, const std::string& source);
std::expected<WorldDescription, std::string> readWorldFile(const std::string& path);
// The built-in default world (a high-density built-in panel and two external monitors).
WorldDescription defaultWorld();

} // namespace veluna::sim
