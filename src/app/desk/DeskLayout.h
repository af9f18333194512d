#pragma once
// What the simulated desk draws: one pane per online display at its place in the arrangement,
// read afresh from the display system, and the scale that fits them into the desk's window.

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
    bool operator==(const DeskPane&) const = default;
};

std::vector<DeskPane> deskPanes(const platform::Platform& system);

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
