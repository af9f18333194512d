#pragma once
// A mode of display 2 for the page tests: `w` × `h` points drawn with `pw` pixels across, the
// pixel height in the same proportion.
#include <cstdint>

#include "veluna/platform/DisplayTypes.h"

namespace veluna::test {

inline platform::DisplayMode mode(std::int32_t io, std::int64_t w, std::int64_t h, std::int64_t pw,
                                  double rate) {
    return {.displayID = 2,
            .ioDisplayModeID = io,
            .width = w,
            .height = h,
            .pixelWidth = pw,
            .pixelHeight = pw * h / w,
            .refreshRate = rate};
}

} // namespace veluna::test
