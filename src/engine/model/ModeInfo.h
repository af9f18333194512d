#pragma once
// One display mode as plain values, with its position in the display's full mode list.

#include <cstdint>

namespace veluna {

struct ModeInfo {
    std::int64_t index = 0; // position in the display's full mode list (and in its companion list of modes)
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t pixelWidth = 0;
    std::int64_t pixelHeight = 0;
    double refreshRate = 0; // 0 when the system reports none
    bool isNative = false;  // the native flag (0x02000000) of the mode's IO flags
    bool isDesktopUsable = false;

    // A scaled mode that shows fewer points than pixels.
    bool isVeluna() const { return width < pixelWidth; }

    bool operator==(const ModeInfo&) const = default;
};

} // namespace veluna
