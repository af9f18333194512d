/*
 * Turns the display system's state into a list of panes and works out the scale that fits such a
 * list into a window. The online displays are read first; the displays that are off are appended
 * after them, because their placement depends on the frames already in the list. The fit needs
 * only the finished list. Nothing is kept between calls: remembered places come in from the
 * caller.
 */
#include "app/desk/DeskLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/model/Displays.h"

namespace veluna {

namespace {
// The comparisons are strict, so panes that only share an edge do not overlap: one ending at x
// 1920 and one starting there may stand side by side.
bool overlap(const platform::Rect& a, const platform::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Expects the online panes to be in the list already: a listed display found there is skipped, and
// the rest count as off. Each pane added here also takes up space for the next one.
void addOffPanes(const platform::Platform& system, const DeskPlaces& last, std::vector<DeskPane>& panes) {
    if (!system.displayList) return;
    auto known = system.displayList->displayList(64);
    if (!known) return;
    for (platform::DisplayID id : *known) {
        if (std::any_of(panes.begin(), panes.end(), [&](const DeskPane& p) { return p.id == id; })) continue;
        DeskPane pane;
        pane.id = id;
        pane.off = true;
        pane.frame = kOffSize;
        bool placed = false;
        if (auto seen = last.find(id); seen != last.end()) {
            pane.name = seen->second.name;
            pane.frame = seen->second.frame;
            placed = std::none_of(panes.begin(), panes.end(),
                                  [&](const DeskPane& p) { return overlap(p.frame, pane.frame); });
        } else {
            // An unseen display that is off has no screen to name it; the desk speaks English.
            pane.name = "Display " + std::to_string(id);
        }
        // Only the position changes, so the size last seen stays. With panes reaching to 1920 and
        // 4480, the new one starts at 4480.
        if (!placed) {
            double right = 0;
            for (const auto& p : panes)
                right = std::max(right, p.frame.x + p.frame.width);
            pane.frame.x = right;
            pane.frame.y = 0;
        }
        panes.push_back(std::move(pane));
    }
}
} // namespace

std::vector<DeskPane> deskPanes(const platform::Platform& system, const DeskPlaces& last) {
    std::vector<DeskPane> panes;
    if (!system.displays) return panes;
    auto* displays = system.displays;
    for (platform::DisplayID id : Displays::onlineIDs(system)) {
        DeskPane pane;
        pane.id = id;
        pane.name = Displays::name(system, id);
        pane.frame = displays->bounds(id);
        pane.main = displays->isMain(id);
        pane.mirrorOf = displays->mirrorsDisplay(id);
        pane.asleep = !displays->isActive(id);
        if (auto mode = displays->currentMode(id)) {
            pane.mode = std::to_string(mode->width) + " \u00D7 " + std::to_string(mode->height);
            if (mode->refreshRate > 0) {
                // Two decimals at most, without trailing zeros: 59.94 prints as "59.940000" and
                // becomes "59.94", while 60 becomes "60." and then "60". The decimal point stops
                // the erasing before it reaches the zero of 60.
                double rate = std::round(mode->refreshRate * 100) / 100;
                std::string text = std::to_string(rate);
                text.erase(text.find_last_not_of('0') + 1);
                if (text.back() == '.') text.pop_back();
                pane.mode += " @ " + text + " Hz";
            }
        }
        panes.push_back(std::move(pane));
    }
    addOffPanes(system, last, panes);
    return panes;
}

DeskScale fitDesk(const std::vector<DeskPane>& panes, double width, double height, double margin) {
    DeskScale scale;
    if (panes.empty()) return scale;
    // Starting from the first pane instead of zero keeps the bounds tight when no pane touches the
    // origin.
    double left = panes.front().frame.x, top = panes.front().frame.y;
    double right = left, bottom = top;
    for (const auto& pane : panes) {
        left = std::min(left, pane.frame.x);
        top = std::min(top, pane.frame.y);
        right = std::max(right, pane.frame.x + pane.frame.width);
        bottom = std::max(bottom, pane.frame.y + pane.frame.height);
    }
    scale.bounds = {left, top, right - left, bottom - top};
    // At least one unit each way, so that a window smaller than its margins still gives a positive
    // factor.
    double room = std::max(1.0, width - 2 * margin), tall = std::max(1.0, height - 2 * margin);
    // Leaves before the divisions below; the factor stays 0.
    if (scale.bounds.isEmpty()) return scale;
    // The tighter direction wins, and the spare room is split evenly. One 1920 by 1080 pane in
    // 1100 by 702 with margin 24 has 1052 by 654 to fill, is capped at 0.25, and so takes 480 by
    // 270 at offset 310, 216.
    scale.factor = std::min({room / scale.bounds.width, tall / scale.bounds.height, 0.25});
    scale.offsetX = margin + (room - scale.bounds.width * scale.factor) / 2;
    scale.offsetY = margin + (tall - scale.bounds.height * scale.factor) / 2;
    return scale;
}

} // namespace veluna
