#pragma once
// What the quick display controls show for one display: whether its levels can be changed, which
// volume it offers (the monitor's own over DDC/CI, or the Mac's output for the built-in panel) and
// what its power switch says.

#include <optional>
#include <string>

#include "app/console/DisplayWindow.h"

namespace veluna {

struct VolumeSource {
    bool system = false; // the Mac's output volume (final values only), else the monitor's own
    double level = 0;
};

// Connected and not pending.
bool levelsUsable(const DisplayWindow::Panel& panel);
// The monitor's volume reading as a level (current over maximum, capped at 1); none without a
// reading or with a maximum of 0.
std::optional<double> monitorVolume(const DisplayWindow::Panel& panel);
// A volume reading of any maximum, or the built-in panel with the Mac's volume known.
bool hasVolume(const DisplayWindow::Panel& panel, const std::optional<double>& systemVolume);
std::optional<VolumeSource> volumeSlider(const DisplayWindow::Panel& panel,
                                         const std::optional<double>& systemVolume);
// The power switch's help text key.
const char* powerHelpKey(const DisplayWindow::Panel& panel);

} // namespace veluna
