/*
 * Answers the controller's requests about panels, volume and colour toggles by asking the system
 * afresh on each call. Nothing is cached here, so the panel methods look the display up again
 * among those connected now, and system_ is the sole state.
 */
#include "app/ui/SystemPanelControls.h"

#include "app/hardware/NativeDisplayPanel.h"
#include "app/hardware/SystemVolume.h"

namespace veluna {

std::map<DisplayID, NativePanelDetails> SystemPanelControls::details() {
    std::map<DisplayID, NativePanelDetails> out;
    // Keyed by the same display ids that setHDR() and setRotation() look up.
    for (const auto& [id, panel] : NativeDisplayPanel::connected(system_))
        out[id] = {panel.name(), panel.hdr(), panel.rotation()};
    return out;
}

bool SystemPanelControls::setHDR(DisplayID display, bool on) {
    auto panels = NativeDisplayPanel::connected(system_);
    auto it = panels.find(display);
    // A display that has gone since details() gives false, and no panel is touched; otherwise the
    // panel's own answer is returned.
    return it != panels.end() && it->second.setHDR(on);
}

bool SystemPanelControls::setRotation(DisplayID display, std::int32_t degrees) {
    auto panels = NativeDisplayPanel::connected(system_);
    auto it = panels.find(display);
    return it != panels.end() && it->second.setRotation(degrees);
}

std::optional<double> SystemPanelControls::volume() {
    return SystemVolume::get(system_);
}

bool SystemPanelControls::setVolume(double level) {
    return SystemVolume::set(system_, level);
}

std::optional<bool> SystemPanelControls::color(SystemColor color) {
    return color.value(system_);
}

bool SystemPanelControls::setColor(SystemColor color, bool on) {
    return color.set(system_, on);
}

} // namespace veluna
