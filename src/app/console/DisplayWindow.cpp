/*
 * Resolves a panel to a live screen by display number; a mirrorSource of 0 means the display's own
 * id is searched.
 */
#include "app/console/DisplayWindow.h"

namespace veluna {

std::optional<platform::Screen> DisplayWindow::Panel::screen(const platform::Screens& screens) const {
    if (!connected) return std::nullopt;
    const std::uint32_t shown = mirrorSource != 0 ? mirrorSource : display.id;
    for (const auto& s : screens.screens())
        if (s.screenNumber == shown) return s;
    return std::nullopt;
}

} // namespace veluna
