/*
 * Checks a decoded `capture` section against the world's displays: the permission first, then each
 * application followed by its own windows. The first failure ends the check, and its path carries
 * zero-based indexes, as in capture.applications[1].windows[0].frame. Nothing is filled in, so
 * absent optional fields pass and stay absent.
 */
#include "sim/CaptureDescription.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace veluna::sim {

std::expected<void, json::DecodeError> validateCapture(const CaptureDescription& capture,
                                                       const std::vector<std::string>& displays) {
    if (capture.permission && *capture.permission != "granted" && *capture.permission != "denied" &&
        *capture.permission != "grantedOnRequest")
        return json::fail("capture.permission", "expected \"granted\", \"denied\" or \"grantedOnRequest\"");
    const auto applications = capture.applications.value_or(std::vector<CaptureApplicationDescription>{});
    std::set<std::int64_t> pids;
    for (std::size_t a = 0; a < applications.size(); ++a) {
        const auto& app = applications[a];
        auto path = "capture.applications[" + std::to_string(a) + "]";
        // Exclusive below, inclusive above: 4194304 is refused, 4194305 passes.
        if (app.processID <= kLargestSystemProcessID || app.processID > INT32_MAX)
            return json::fail(path + ".processID", "must lie above 4194304 and fit 32 bits");
        // One set spans all applications, so of two equal IDs the later entry gets the error.
        if (!pids.insert(app.processID).second)
            return json::fail(path + ".processID", "used by another application");
        for (std::size_t w = 0; w < app.windows.size(); ++w) {
            const auto& window = app.windows[w];
            auto wpath = path + ".windows[" + std::to_string(w) + "]";
            if (std::ranges::find(displays, window.display) == displays.end())
                return json::fail(wpath + ".display", "names no display of this world");
            if (window.kind && *window.kind != "clock" && *window.kind != "plain")
                return json::fail(wpath + ".kind", "expected \"clock\" or \"plain\"");
            const auto& f = window.frame;
            // The sizes are tested as negated ranges because a NaN fails every comparison and so
            // is refused; `abs(NaN) > 32768` would let one through, hence `isfinite` for x and y.
            // Only the corner's distance is bounded: x = 32768 with width 32768 passes.
            if (!std::isfinite(f.x) || !std::isfinite(f.y) || !(f.width >= 1 && f.width <= 32768) ||
                !(f.height >= 1 && f.height <= 32768) || std::abs(f.x) > 32768 || std::abs(f.y) > 32768)
                return json::fail(wpath + ".frame", "expected a size of 1...32768 points at most 32768 away");
        }
    }
    return {};
}

} // namespace veluna::sim
