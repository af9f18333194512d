#pragma once
// The description of one virtual display, handed to a helper child as its payload: the base64
// text of the spec's JSON.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "engine/model/Geometry.h"
#include "engine/model/Rung.h"
#include "veluna/platform/VirtualDisplays.h"

namespace veluna {

struct VirtualDisplaySpec {
    std::string name;
    std::uint32_t serial = 0;
    Size size;                     // millimetres
    Point red, green, blue, white; // CIE 1931 xy chromaticities
    std::vector<Rung> modes;       // points, in the order offered
    double refresh = 60;           // Hz, the same for every mode

    static constexpr std::size_t maxModes = 24;
    static constexpr std::int64_t maxModeSide = 3072;

    bool operator==(const VirtualDisplaySpec&) const = default;

    static constexpr auto jsonFields() {
        using T = VirtualDisplaySpec;
        return std::tuple{json::field("name", &T::name),      json::field("serial", &T::serial),
                          json::field("size", &T::size),      json::field("red", &T::red),
                          json::field("green", &T::green),    json::field("blue", &T::blue),
                          json::field("white", &T::white),    json::field("modes", &T::modes),
                          json::field("refresh", &T::refresh)};
    }

    // The limits the child enforces: 1 to 24 modes, each side 1...3072 points, refresh 1...1000 Hz.
    bool withinLimits() const;
    void setPrimaries(const platform::Primaries& primaries);
    // The twice-size pixel maximum the virtual display is created with (largest width and largest
    // height, possibly from different modes).
    std::int64_t maxPixelsWide() const;
    std::int64_t maxPixelsHigh() const;

    // What the host of the display hands the system: the program's own vendor and product numbers,
    // the twice-size pixel maximum, and the modes with the 2x flag. Call on a spec within limits.
    platform::VirtualDisplayDescriptor descriptor() const;
    platform::VirtualDisplaySettings settings() const;

    // base64(JSON). Empty when the spec cannot be encoded.
    std::optional<std::string> payload() const;
    // Decodes a payload: base64, then JSON, then the limits; on a failure, what is wrong.
    static std::expected<VirtualDisplaySpec, std::string> fromPayload(std::string_view payload);
};

} // namespace veluna
