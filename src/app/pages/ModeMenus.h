#pragma once
// The entries of the popover's mode menus (sizes, refresh rates, favourites) as values: which
// entries, their titles, ticks and enabled states and the choice each one sends.

#include <optional>
#include <string>
#include <vector>

#include "app/console/DisplayWindow.h"

namespace veluna {

struct ModeMenuEntry {
    std::string title;
    std::optional<ModeChoice> choice;    // the mode it sends; none for a submenu
    bool checked = false;                // the running mode, which cannot be chosen again
    std::vector<ModeMenuEntry> children; // a submenu's entries

    bool enabled() const { return choice && !checked; }
};

struct RateMenuEntry {
    double rate = 0;
    std::string title;
    bool checked = false;
};

// "2560 × 1440 · Native Veluna · 60 Hz".
std::string modeText(const ModeChoice& choice);
// The menus are shown but disabled while the display is off or busy.
bool modeMenusAvailable(const DisplayWindow::Panel& panel);

// The size menu: one entry or one submenu per looks-like size; empty for a mirrored display.
std::vector<ModeMenuEntry> resolutionMenuEntries(const DisplayWindow::Panel& panel);
// The rates of the current size; empty for a mirrored display or fewer than two rates.
std::vector<RateMenuEntry> refreshMenuEntries(const DisplayWindow::Panel& panel);
// The current rate, or "Refresh rate" without a current mode.
std::string refreshMenuLabel(const DisplayWindow::Panel& panel);
// One entry per favourite, group by group.
std::vector<ModeMenuEntry> favoriteMenuEntries(const DisplayWindow::Panel& panel);

} // namespace veluna
