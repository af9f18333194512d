#pragma once
// The one place where the popover makes the rows that other parts of the console provide: a
// tile's power toggle and level controls and the group brightness row. Each row is a widget with
// the call that brings it up to date on a publish.

#include <functional>

#include <QWidget>

#include "app/console/DisplaySelection.h"

namespace veluna {

struct PanelRow {
    QWidget* widget = nullptr;
    std::function<void(const DisplayWindow::Panel&)> update;
};

struct ModelRow {
    QWidget* widget = nullptr;
    std::function<void()> update;
};

// The display's power switch beside its tile's title.
PanelRow makePowerToggle(DisplaySelection& model, const DisplayWindow::Panel& panel, QWidget* parent);
// Brightness, volume and the other quick controls of an unfolded tile.
PanelRow makeDisplayControls(DisplaySelection& model, const DisplayWindow::Panel& panel, QWidget* parent);
// One brightness for all displays that have one.
ModelRow makeGroupBrightness(DisplaySelection& model, QWidget* parent);

} // namespace veluna
