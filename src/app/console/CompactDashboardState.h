#pragma once
// What the popover's dashboard decides without widgets: which tile is unfolded, what a tap on a
// tile does, the subtitle of a tile and when the measured content height is reported.

#include <optional>
#include <string>

#include "app/console/DisplayWindow.h"

namespace veluna {

struct CompactDashboardState {
    bool collapsed = false; // the user folded the selected display's tile
    double headerHeight = 0;
    double listHeight = 0;
    double observed = 0; // the whole-point height last observed; nothing is measured at first

    // A tile is unfolded exactly when it shows the console's selected display and the user has not
    // folded it: at most one at a time.
    bool expanded(const std::string& uuid, const std::string& selectedID) const {
        return !collapsed && uuid == selectedID;
    }
    // A tap on a tile: folds the unfolded one, else unfolds it. Returns the UUID to select.
    const std::string& tap(const std::string& uuid, bool wasExpanded) {
        collapsed = wasExpanded;
        return uuid;
    }
    // The new measured heights; the sum rounded up to a whole point when it changed (not its first
    // value) and both parts have been measured, else nothing.
    std::optional<double> measured(double header, double list);
};

// "1280 × 720 · 60 Hz · Virtual Veluna", or the display's status line without a current mode.
std::string compactSubtitle(const DisplayWindow::Panel& panel);

} // namespace veluna
