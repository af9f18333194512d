#pragma once
// Plain values shared by the display interfaces. Everything here copies and serialises easily, so
// that the same interfaces can be served in-process or by round trips to another process.

#include <cstdint>
#include <string>
#include <vector>

#include "veluna/platform/Bytes.h"

namespace veluna::platform {

using DisplayID = std::uint32_t;
inline constexpr DisplayID kNullDisplay = 0; // "no display": ends mirroring, "mirrors nothing"

// Result codes of display calls. 0 is success; engine messages show any other code as it is.
using ErrorCode = std::int32_t;
inline constexpr ErrorCode kErrorSuccess = 0;
inline constexpr ErrorCode kErrorFailure = 1000;
inline constexpr ErrorCode kErrorIllegalArgument = 1001;
inline constexpr ErrorCode kErrorInvalidConnection = 1002;
inline constexpr ErrorCode kErrorCannotComplete = 1004;
inline constexpr ErrorCode kErrorNotImplemented = 1006;
inline constexpr ErrorCode kErrorRangeCheck = 1007;
inline constexpr ErrorCode kErrorNoneAvailable = 1011;

// Global display coordinates in points: top-left origin, y grows downwards.
struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const Rect&) const = default;
    bool isEmpty() const { return !(width > 0) || !(height > 0); }
};

struct SizeMM {
    double width = 0;
    double height = 0;
    bool operator==(const SizeMM&) const = default;
};

// The IO flag that marks a mode as the panel's native timing.
inline constexpr std::uint32_t kModeNativeFlag = 0x02000000;

// A display mode as a value. It is also the handle by which a mode is configured: the display's
// mode with the same IO display mode ID and the same sizes and rate, so it stays usable after the
// display list was read again or the display came back under another ID.
struct DisplayMode {
    DisplayID displayID = 0;
    std::int32_t ioDisplayModeID = 0;
    std::int64_t width = 0; // points
    std::int64_t height = 0;
    std::int64_t pixelWidth = 0;
    std::int64_t pixelHeight = 0;
    double refreshRate = 0; // 0 = unknown
    std::uint32_t ioFlags = 0;
    bool usableForDesktop = true;
    bool operator==(const DisplayMode&) const = default;
};

} // namespace veluna::platform
