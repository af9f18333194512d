#pragma once
// A console model that records the brightness levels its views send, with panels published at
// given levels.

#include <QCoreApplication>
#include <QEvent>

#include "app/Panels.h"
#include "app/console/DisplaySelection.h"
#include "core/MemoryDefaults.h"

namespace veluna::test {

using Levels = std::vector<std::pair<std::string, double>>;

struct BrightnessModel {
    MemoryDefaults defaults;
    Levels levels; // (display UUID, level) of every level intent sent
    DisplaySelection model{defaults,
                           [this](const PhysicalDisplay& d, const DisplayAction& a) {
                               levels.emplace_back(d.uuid, std::get<DisplayAction::Level>(a.value).value);
                           },
                           [](const WorkspaceAction&) {}};

    // One connected monitor per entry, at that brightness.
    void publish(const Levels& at) {
        std::vector<DisplayWindow::Panel> panels;
        for (const auto& [uuid, level] : at) {
            auto p = panel(uuid, "Monitor " + uuid);
            p.brightness = level;
            panels.push_back(p);
        }
        model.applyIdentities(panels);
        // Rows and cards that went are deleted on the next turn.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

} // namespace veluna::test
