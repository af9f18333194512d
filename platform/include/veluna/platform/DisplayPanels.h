#pragma once
// What the system's display settings offer per online display: its name, HDR and rotation. HDR
// is the active output format's (a transfer function other than SDR) and a rotation turns the
// display's bounds, so these agree with the display queries. Veluna reaches them only through the
// private display-panel classes (the object runtime); the classes of the simulated system call this.

#include <cstdint>
#include <optional>
#include <string>

#include "veluna/platform/DisplayTypes.h"

namespace veluna::platform {

struct PanelState {
    std::string name;
    bool hasHDRModes = false;
    bool prefersHDR = false;
    bool canChangeOrientation = false; // the current mode can rotate
    std::int32_t orientation = 0;      // degrees
    bool operator==(const PanelState&) const = default;
};

class DisplayPanels {
public:
    virtual ~DisplayPanels() = default;
    // None for a display that is not online.
    virtual std::optional<PanelState> displayPanel(DisplayID display) const = 0;
    // Switches the active output format to HDR or SDR, for the session; false when it cannot.
    virtual bool setPreferHDRModes(DisplayID display, bool on) = 0;
    // 0, 90, 180 or 270 degrees, when the current mode can rotate.
    virtual bool setPanelOrientation(DisplayID display, std::int32_t degrees) = 0;
};

} // namespace veluna::platform
