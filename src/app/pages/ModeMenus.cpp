/*
 * Turns one display's panel into plain menu entries for its sizes, refresh rates and favourites.
 * Every mode entry is built by modeEntry, which takes the tick from the panel and copies the
 * choice into the entry. A mirrored panel gets an empty list from all three builders, and the
 * panel itself is only read.
 */
#include "app/pages/ModeMenus.h"

#include <cmath>

#include "engine/model/AppLanguage.h"

namespace veluna {

namespace {
ModeMenuEntry modeEntry(const DisplayWindow::Panel& panel, const ModeChoice& choice, std::string title) {
    return {std::move(title), choice, panel.isCurrent(choice), {}};
}
} // namespace

std::string modeText(const ModeChoice& choice) {
    return choice.size.label() + " · " + choice.detail();
}

bool modeMenusAvailable(const DisplayWindow::Panel& panel) {
    return panel.connected && !panel.pending;
}

std::vector<ModeMenuEntry> resolutionMenuEntries(const DisplayWindow::Panel& panel) {
    std::vector<ModeMenuEntry> entries;
    if (panel.mirrored) return entries;
    for (const auto& group : panel.resolutionGroups(false, false)) {
        const auto& current = group.current;
        // The pointers lead into this group's modes and are used only within this turn of the
        // loop.
        std::vector<const ModeChoice*> others;
        for (const auto& mode : group.modes)
            if (!current || !panel.isCurrent(mode)) others.push_back(&mode);
        std::string title = current ? L("当前 · %@", modeText(*current)) : modeText(group.preferred());
        // A single choice needs no submenu: a current mode with no others gives 0 + 1 = 1 and
        // becomes a plain entry, while a current mode with two others gives 3 and becomes a
        // submenu that starts with the current one.
        if (others.size() + (current ? 1 : 0) == 1) {
            entries.push_back(modeEntry(panel, current ? *current : group.preferred(), title));
            continue;
        }
        ModeMenuEntry submenu{title, std::nullopt, false, {}};
        if (current)
            submenu.children.push_back(modeEntry(panel, *current, L("当前 · %@", current->detail())));
        for (const auto* mode : others)
            submenu.children.push_back(modeEntry(panel, *mode, mode->detail()));
        entries.push_back(std::move(submenu));
    }
    return entries;
}

std::vector<RateMenuEntry> refreshMenuEntries(const DisplayWindow::Panel& panel) {
    std::vector<RateMenuEntry> entries;
    if (panel.mirrored || panel.refreshRates.size() < 2) return entries;
    // Without a mode, 0 lies far from a real rate, so nothing is ticked.
    double current = panel.mode ? panel.mode->refreshRate : 0;
    // Rates are compared with a tolerance: 59.95 and 59.94 differ by 0.01 and count as the same,
    // 60 and 59.94 differ by 0.06 and do not.
    for (double rate : panel.refreshRates)
        entries.push_back({rate, rateLabel(rate), std::abs(rate - current) < 0.025});
    return entries;
}

std::string refreshMenuLabel(const DisplayWindow::Panel& panel) {
    return panel.mode ? rateLabel(panel.mode->refreshRate) : L("刷新率");
}

std::vector<ModeMenuEntry> favoriteMenuEntries(const DisplayWindow::Panel& panel) {
    std::vector<ModeMenuEntry> entries;
    if (panel.mirrored) return entries;
    for (const auto& group : panel.resolutionGroups(true, true))
        for (const auto& mode : group.modes)
            entries.push_back(modeEntry(panel, mode, modeText(mode)));
    return entries;
}

} // namespace veluna
