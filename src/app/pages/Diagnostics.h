#pragma once
// The texts the Color & Hardware page computes from a display's snapshot: the diagnostics text a
// user copies into a bug report (up to eight lines), the list of the DDC/CI controls the monitor
// answered for, and the state of its brightness control. Looked up in the interface language.

#include <string>

#include "app/console/DisplayWindow.h"

namespace veluna {

// "Hardware", "Detecting" or "Unavailable".
std::string brightnessControl(const DisplayWindow::Panel& panel);
// "Detecting" while the monitor is probed; else the controls read, in a fixed order, joined in the
// interface language's list form (their names are in that language); "No controls detected".
std::string ddcSummary(const DisplayWindow::Panel& panel);
// The lines that apply, joined with line feeds: the application and system versions, the
// display's title and status, its mode and rendering, its profile, brightness and DDC/CI.
std::string diagnostics(const DisplayWindow::Panel& panel);

} // namespace veluna
