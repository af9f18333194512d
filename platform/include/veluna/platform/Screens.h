#pragma once
// The screens: one per display that shows a desktop. A display that mirrors another has none of
// its own; powered-off displays have none.

#include <optional>
#include <string>
#include <vector>

#include "veluna/platform/DisplayTypes.h"

namespace veluna::platform {

struct Screen {
    std::optional<DisplayID> screenNumber; // the display it shows; may be missing
    Rect frame;                            // global points, top-left origin, y down
    Rect visibleFrame;                     // the frame less the menu bar and the Dock
    std::string localizedName;
    bool operator==(const Screen&) const = default;
};

class Screens {
public:
    virtual ~Screens() = default;
    // Read fresh on every call; the screen with the menu bar (the main display) comes first.
    virtual std::vector<Screen> screens() const = 0;
};

} // namespace veluna::platform
