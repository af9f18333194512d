#pragma once
// A console model over two small displays for the popover and palette tests, recording every
// intent it is sent.

#include <string>
#include <utility>
#include <vector>

#include "app/Panels.h"
#include "app/console/DisplaySelection.h"
#include "core/MemoryDefaults.h"

namespace veluna::test {

// 2560 × 1440 at 60 Hz (also 59.94 Hz), a HiDPI 1280 × 720, a plain 1920 × 1080 and the virtual
// size 1600 × 900.
inline DisplayWindow::Panel modesPanel(const std::string& uuid, const std::string& name) {
    auto p = panel(uuid, name);
    p.mode = mode(2560, 1440, 2560, 1440, 60);
    p.nativeModes = {mode(2560, 1440, 2560, 1440, 60), mode(2560, 1440, 2560, 1440, 59.94),
                     mode(1280, 720, 2560, 1440, 60), mode(1920, 1080, 1920, 1080, 60)};
    p.refreshRates = {59.94, 60};
    p.rungs = {Rung{1600, 900}};
    p.virtualRefreshRate = 60;
    return p;
}

struct Recorder {
    std::vector<std::pair<std::string, DisplayAction>> actions;
    std::vector<WorkspaceAction> workspace;
};

class PopoverModel {
public:
    MemoryDefaults defaults;
    Recorder sent;
    DisplaySelection model{
        defaults,
        [this](const PhysicalDisplay& d, const DisplayAction& a) { sent.actions.emplace_back(d.uuid, a); },
        [this](const WorkspaceAction& a) { sent.workspace.push_back(a); }};

    // A at 40 % and B at 70 % brightness, side by side, A selected.
    void twoDisplays() {
        auto a = modesPanel("A", "Alpha");
        a.brightness = 0.4;
        a.main = true;
        a.frame = Rect{{0, 0}, {1280, 720}};
        auto b = modesPanel("B", "Bravo");
        b.brightness = 0.7;
        b.frame = Rect{{1280, 0}, {1920, 1080}};
        a.references = {{2, "B", "Bravo", b.frame, false}};
        b.references = {{1, "A", "Alpha", a.frame, true}};
        model.applyIdentities({a, b});
        model.setSelectedID("A");
    }
};

} // namespace veluna::test
