/*
 * Decides when the measured content height is worth reporting, which needs the last height kept in
 * the struct, and words a tile's subtitle from the panel alone.
 */
#include "app/console/CompactDashboardState.h"

#include <cmath>

#include "engine/model/AppLanguage.h"

namespace veluna {

std::optional<double> CompactDashboardState::measured(double header, double list) {
    headerHeight = header;
    listHeight = list;
    double value = std::ceil(header + list);
    if (value == observed) return std::nullopt;
    // Recorded even while one part is still 0: heights 40 and 0 report nothing, then 40 and 300.2
    // report 341.
    observed = value;
    if (!(header > 0) || !(list > 0)) return std::nullopt;
    return value;
}

std::string compactSubtitle(const DisplayWindow::Panel& panel) {
    auto current = panel.currentMode();
    if (!current) return panel.status();
    std::string scaling;
    if (panel.currentRung)
        scaling = L("虚拟 Veluna");
    else if (panel.mode && panel.mode->width < panel.mode->pixelWidth)
        scaling = "Veluna";
    else
        scaling = L("标准");
    return current->size.label() + " · " + rateLabel(current->rate) + " · " + scaling;
}

} // namespace veluna
