/*
 * Copies one panel snapshot into the values the page draws, in a single pass and without sending
 * anything to the display. A reading that is missing or unusable leaves its optional empty, so the
 * page can tell it from a real value.
 */
#include "app/pages/AdvancedCards.h"

#include <algorithm>

#include "app/pages/Diagnostics.h"

namespace veluna {

AdvancedCards AdvancedCards::of(const DisplayWindow::Panel& panel, bool preview) {
    AdvancedCards cards;
    cards.usable = panel.connected && !panel.pending;
    cards.hdr = panel.hdr;
    cards.rotation = panel.rotation;
    if (auto it = panel.hardware.find(MonitorControl::contrast);
        it != panel.hardware.end() && it->second.maximum != 0)
        cards.contrast = std::min(double(it->second.current) / double(it->second.maximum), 1.0);
    // A reading other than 1 or 2 leaves muted empty rather than passing for "not muted".
    if (auto it = panel.hardware.find(MonitorControl::mute);
        it != panel.hardware.end() && (it->second.current == 1 || it->second.current == 2))
        cards.muted = it->second.current == 1;
    cards.profile = panel.profile;
    cards.profileMenu = !panel.mirrored;

    cards.stopPreview = preview;
    if (!panel.mirrored) cards.fullScreen = panel.references;
    cards.remove = panel.isVirtual;

    if (const auto& m = panel.mode) {
        // The panel can have a mode for which currentMode finds no entry; a dash then replaces the
        // size, while the pixel dimensions still come from the mode.
        auto current = panel.currentMode();
        cards.metrics = Metrics{current ? current->size.label() : std::string("\u2014"),
                                std::to_string(m->pixelWidth) + " \u00D7 " + std::to_string(m->pixelHeight),
                                panel.renderScale()};
    }
    // The qualifier is needed: inside this class the plain name finds the field, which hides the
    // function.
    cards.brightnessControl = veluna::brightnessControl(panel);
    if (!panel.builtIn && !panel.isVirtual) cards.ddc = ddcSummary(panel);
    cards.diagnostics = veluna::diagnostics(panel);
    return cards;
}

} // namespace veluna
