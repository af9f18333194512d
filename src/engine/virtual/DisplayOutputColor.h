#pragma once
// Output signal formats of a display (bit depth, range, transfer function, pixel encoding): read
// them per mode, prefer full-range RGB at the highest depth, keep a monitor's format across a mode
// change and put a remembered format back. Everything goes through the private display library;
// without it no display offers formats and every operation says so through its result.

#include <optional>
#include <span>
#include <vector>

#include "veluna/platform/Platform.h"

namespace veluna::DisplayOutputColor {

using platform::DisplayID;

struct Format {
    std::uint32_t bitDepth = 0;
    std::uint32_t range = 0;            // 1 = full range
    std::uint32_t transferFunction = 0; // 0 = SDR
    std::uint32_t pixelEncoding = 0;    // 0 = RGB

    bool operator==(const Format&) const = default;
    bool isHDR() const { return transferFunction != 0; }
    bool isFullRangeRGB() const { return range == 1 && pixelEncoding == 0; }

    static Format from(const platform::OutputFormat& f) {
        return {f.bitDepth, f.range, f.transferFunction, f.pixelEncoding};
    }
    platform::OutputFormat value() const { return {bitDepth, range, transferFunction, pixelEncoding}; }

    // The deepest full-range RGB format of transfer function `tf` with 8...16 bits; the first on
    // equal depth.
    static std::optional<Format> bestFullRangeRGB(std::span<const Format> in, std::uint32_t matching);
    // Full-range RGB of p's transfer function, else p itself when offered, else the deepest format
    // like p but for its depth.
    static std::optional<Format> preferred(std::span<const Format> in, const Format& preserving);
};

enum class Result {
    fullRangeRGB,  // the display now outputs full-range RGB
    systemDefault, // the system's choice stays
    unavailable,   // the display's formats cannot be read
};

struct Formats {
    std::vector<Format> list;
    std::optional<Format> active;
};

inline constexpr std::int32_t maxFormats = 128;

// The formats offered for the display in `mode`, and the active one. None for a display that is
// offline, built in, without the library, or reporting 0 or more than 128 formats.
std::optional<Formats> formats(const platform::Platform& system, DisplayID on,
                               const platform::DisplayMode& mode);
// The active format of the current mode.
std::optional<Format> current(const platform::Platform& system, DisplayID on);
// Switches `on` to `mode`, keeping the output format of `outputOn` (the display itself, or the
// monitor that mirrors a virtual display). Completed for this application only.
bool setMode(const platform::Platform& system, const platform::DisplayMode& mode, DisplayID on,
             DisplayID outputOn);
Result preferFullRangeRGB(const platform::Platform& system, DisplayID on);
// Re-applies a remembered format when the display offers it and it is not active.
void restore(const platform::Platform& system, const std::optional<Format>& format, DisplayID on);
// One configuration that sets the display's format, for this application only.
bool apply(const platform::Platform& system, const Format& format, DisplayID on);

} // namespace veluna::DisplayOutputColor
