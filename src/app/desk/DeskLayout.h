#pragma once
// What the simulated desk draws: one pane per online display at its place in the arrangement,
// read afresh from the display system, a dark one for each display that is turned off, and the
// scale that fits them into the desk's window.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "veluna/platform/DisplayServices.h"
#include "veluna/platform/DisplayTypes.h"
#include "veluna/platform/Platform.h"

namespace veluna {

struct DeskPane {
    platform::DisplayID id = 0;
    std::string name;
    std::string mode;     // "2560 × 1440 @ 60 Hz"; empty without a mode
    platform::Rect frame; // global points, top-left origin
    bool main = false;
    bool asleep = false;              // online but showing nothing (no screen of its own and no mirror)
    platform::DisplayID mirrorOf = 0; // the display whose picture it shows; 0 for its own
    bool off = false;                 // known to the system but turned off: no mode, no picture
    bool operator==(const DeskPane&) const = default;
};

// The panes the desk showed last, by display: a display that is turned off has no place in the
// arrangement any more, so it stays where it was last seen.
using DeskPlaces = std::map<platform::DisplayID, DeskPane>;

// The online displays, then those that are off: at their last place while no other pane has
// taken it, else (and when never seen) beside the others on the right, at the size last seen or
// kOffSize.
std::vector<DeskPane> deskPanes(const platform::Platform& system, const DeskPlaces& last = {});
inline constexpr platform::Rect kOffSize{0, 0, 1920, 1080};

// The rectangle holding every pane, and the factor that fits it into `size` less `margin` on
// each side (never above 1/4, so a single display does not fill the desk).
struct DeskScale {
    platform::Rect bounds;
    double factor = 0;
    double offsetX = 0, offsetY = 0; // where the bounds' origin lands in the window
    // A global rectangle in window coordinates.
    platform::Rect place(const platform::Rect& global) const {
        return {offsetX + (global.x - bounds.x) * factor, offsetY + (global.y - bounds.y) * factor,
                global.width * factor, global.height * factor};
    }
};
DeskScale fitDesk(const std::vector<DeskPane>& panes, double width, double height, double margin);

} // namespace veluna
