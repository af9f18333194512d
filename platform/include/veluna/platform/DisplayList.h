#pragma once
// The private display list: every known display, powered-off ones included, and display power.

#include <expected>
#include <vector>

#include "veluna/platform/DisplayServices.h"

namespace veluna::platform {

class DisplayList {
public:
    virtual ~DisplayList() = default;
    // Every known display in system order, at most `maximum`.
    virtual std::expected<std::vector<DisplayID>, ErrorCode> displayList(std::size_t maximum) const = 0;
    // Adds a power change to an open configuration; complete it for the session. The change lands
    // some time after completion (the display leaves or rejoins the online list then).
    virtual ErrorCode configureDisplayEnabled(ConfigRef config, DisplayID display, bool enabled) = 0;
};

} // namespace veluna::platform
