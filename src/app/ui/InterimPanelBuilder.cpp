/*
 * Collects the online displays into panels and passes them on to the status item. When a console
 * model exists the panels go through it first and are read back, so both show the same list. The
 * publishing callback comes last, once the status item is up to date.
 */
#include "app/ui/InterimPanelBuilder.h"

#include "app/console/DisplaySelection.h"
#include "engine/model/Displays.h"

namespace veluna {

std::vector<DisplayWindow::Panel> InterimPanelBuilder::build() const {
    std::vector<DisplayWindow::Panel> panels;
    const auto& system = parts_.system;
    // Without a display service the list is empty, which updateControls() still passes on.
    if (!system.displays) return panels;
    auto hidden = parts_.hidden ? parts_.hidden() : std::set<DisplayID>{};
    for (DisplayID id : Displays::onlineIDs(system)) {
        if (hidden.contains(id)) continue;
        auto display = Displays::describe(system, id);
        // A display that cannot be described is left out, and the others are kept.
        if (!display) continue;
        DisplayWindow::Panel panel;
        panel.display = *display;
        panel.name = Displays::name(system, id);
        panel.mode = system.displays->currentMode(id);
        auto bounds = system.displays->bounds(id);
        panel.frame = {{bounds.x, bounds.y}, {bounds.width, bounds.height}};
        panel.main = system.displays->isMain(id);
        panel.builtIn = system.displays->isBuiltin(id);
        panel.mirrorSource = system.displays->mirrorsDisplay(id);
        panel.mirrored = system.displays->isInMirrorSet(id);
        panels.push_back(std::move(panel));
    }
    return panels;
}

void InterimPanelBuilder::updateControls() {
    auto panels = build();
    // The status item is described from panels whose identities are applied (a nickname shows).
    if (DisplaySelection* model = parts_.model ? parts_.model() : nullptr) {
        model->applyIdentities(std::move(panels));
        parts_.statusMenu.updateStatusItem(model->panels());
    } else {
        parts_.statusMenu.updateStatusItem(panels);
    }
    // Runs on both paths, and only if one was supplied.
    if (parts_.published) parts_.published();
}

} // namespace veluna
