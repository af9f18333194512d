/*
 * Checks before Qt starts whether the X server can be reached, and gives a message to print if
 * not, because Qt's xcb platform ends the process when it cannot connect.
 */
#include "app/ui/DisplayServer.h"

#include <cstdlib>

#include <xcb/xcb.h>

namespace veluna {

namespace {
std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}
} // namespace

std::optional<std::string> displayServerProblem() {
    const std::string platform = variable("QT_QPA_PLATFORM");
    // Another platform, such as "offscreen", needs no X server.
    if (!platform.empty() && !platform.starts_with("xcb")) return std::nullopt;
    // Without a platform named, Qt may take a Wayland compositor first.
    if (platform.empty() && !variable("WAYLAND_DISPLAY").empty()) return std::nullopt;
    const std::string display = variable("DISPLAY");
    const std::string example = "start one and name it, for example: Xvfb :1 & DISPLAY=:1 veluna";
    if (display.empty()) return "no display server: DISPLAY is not set; " + example;
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    // xcb_connect returns a connection object even on failure, so the error is read first and the
    // object is released either way.
    const bool reached = !xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    if (!reached) return "no display server answers at DISPLAY=" + display + "; " + example;
    return std::nullopt;
}

} // namespace veluna
