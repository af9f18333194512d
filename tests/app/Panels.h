/*
 * Builds display modes and panel snapshots without an application; panel() gives a
 * connected-looking 2560 × 1440 display at 60 Hz, and callers set frames, mode lists and flags on
 * the copy they get.
 */
#pragma once
// Small console snapshots for the view and model tests.

#include <string>

#include "app/console/DisplayWindow.h"

namespace veluna::test {

inline platform::DisplayMode mode(std::int64_t w, std::int64_t h, std::int64_t pw, std::int64_t ph,
                                  double rate) {
    platform::DisplayMode m;
    m.width = w;
    m.height = h;
    m.pixelWidth = pw;
    m.pixelHeight = ph;
    m.refreshRate = rate;
    return m;
}

inline DisplayWindow::Panel panel(const std::string& uuid, const std::string& name, bool main = false) {
    DisplayWindow::Panel p;
    p.display.uuid = uuid;
    p.display.name = name;
    p.display.pixelWidth = 2560;
    p.display.pixelHeight = 1440;
    p.name = name;
    p.main = main;
    // This local hides the mode() helper, and its pixel size keeps the type's default.
    platform::DisplayMode mode;
    mode.width = 2560;
    mode.height = 1440;
    mode.refreshRate = 60;
    p.mode = mode;
    return p;
}

} // namespace veluna::test
