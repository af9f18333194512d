#pragma once
// The world file's `capture` section: whether processes may record the screen, and the other
// applications that run on the simulated Mac with their windows (a clock whose picture changes
// every second, so that a person sees a capture is live).

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "core/Json.h"
#include "sim/wire/Codecs.h"

namespace veluna::sim {

struct CaptureWindowDescription {
    std::string display; // the UUID of the display it is on
    std::string title;
    std::optional<std::string> kind; // "clock" (the time, to the second) or "plain" (default)
    platform::Rect frame;            // points, from the display's top-left corner
    static constexpr auto jsonFields() {
        using T = CaptureWindowDescription;
        return std::tuple{json::field("display", &T::display), json::field("title", &T::title),
                          json::field("kind", &T::kind), json::field("frame", &T::frame)};
    }
};

struct CaptureApplicationDescription {
    std::string name;
    std::int64_t processID = 0; // above every Linux process ID, so it is never a real process's
    std::vector<CaptureWindowDescription> windows;
    static constexpr auto jsonFields() {
        using T = CaptureApplicationDescription;
        return std::tuple{json::field("name", &T::name), json::field("processID", &T::processID),
                          json::field("windows", &T::windows)};
    }
};

struct CaptureDescription {
    // "granted", "denied" or "grantedOnRequest" (default: the first request grants it)
    std::optional<std::string> permission;
    std::optional<std::vector<CaptureApplicationDescription>> applications;
    static constexpr auto jsonFields() {
        using T = CaptureDescription;
        return std::tuple{json::field("permission", &T::permission),
                          json::field("applications", &T::applications)};
    }
};

// The largest process ID Linux hands out (its `pid_max` limit): simulated applications lie above.
inline constexpr std::int64_t kLargestSystemProcessID = 4194304;

// The first rule the section breaks, with its path; `displays` are the world's display UUIDs.
std::expected<void, json::DecodeError> validateCapture(const CaptureDescription& capture,
                                                       const std::vector<std::string>& displays);

} // namespace veluna::sim
