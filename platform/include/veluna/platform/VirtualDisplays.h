#pragma once
// Virtual displays, owned by the process that creates them: when it ends they are removed, and
// every display mirroring one leaves the mirror set.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "veluna/platform/DisplayTypes.h"

namespace veluna::platform {

struct Chromaticity {
    double x = 0;
    double y = 0;
    bool operator==(const Chromaticity&) const = default;
};

// A colour space's red, green and blue primaries and its white point (CIE 1931 xy).
struct Primaries {
    Chromaticity red, green, blue, white;
    bool operator==(const Primaries&) const = default;
};

// The sRGB primaries with the D65 white point: what a display that describes none gets.
inline constexpr Primaries kSRGBPrimaries{{0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}, {0.3127, 0.3290}};

struct VirtualDisplayDescriptor {
    std::string name;
    std::uint32_t vendorID = 0;
    std::uint32_t productID = 0;
    std::uint32_t serialNumber = 0;
    SizeMM sizeInMillimeters;
    std::uint32_t maxPixelsWide = 0;
    std::uint32_t maxPixelsHigh = 0;
    Chromaticity redPrimary;
    Chromaticity greenPrimary;
    Chromaticity bluePrimary;
    Chromaticity whitePoint;
    bool operator==(const VirtualDisplayDescriptor&) const = default;
};

struct VirtualDisplayMode {
    std::uint32_t width = 0; // points
    std::uint32_t height = 0;
    double refreshRate = 0;
    bool operator==(const VirtualDisplayMode&) const = default;
};

struct VirtualDisplaySettings {
    // 1: every mode is also offered at twice its size in pixels (within the maximum pixels).
    std::uint32_t hiDPI = 0;
    std::vector<VirtualDisplayMode> modes;
    bool operator==(const VirtualDisplaySettings&) const = default;
};

class VirtualDisplays {
public:
    virtual ~VirtualDisplays() = default;
    // The new display's ID; none when the system refuses. The display is online for every process
    // before this returns.
    virtual std::optional<DisplayID> createVirtualDisplay(const VirtualDisplayDescriptor& descriptor) = 0;
    // False when refused; only the owner may apply settings.
    virtual bool applySettings(DisplayID display, const VirtualDisplaySettings& settings) = 0;
    // Removes a display this process owns; false for any other.
    virtual bool removeVirtualDisplay(DisplayID display) = 0;
};

} // namespace veluna::platform
