/*
 * Builds popover rows as a widget paired with a closure that refreshes it, so the caller can
 * update a row without knowing its concrete type.
 */
#include "app/ui/popover/PopoverRows.h"

#include "app/ui/levels/DisplayControls.h"
#include "app/ui/scenes/GroupBrightness.h"

namespace veluna {

PanelRow makePowerToggle(DisplaySelection& model, const DisplayWindow::Panel& panel, QWidget* parent) {
    auto* toggle = new DisplayPowerToggle(model, panel, parent);
    toggle->setObjectName("powerToggle");
    // The closure holds a bare pointer and does not own the widget, so it must not run once the
    // widget is deleted.
    return {toggle, [toggle](const DisplayWindow::Panel& p) { toggle->setPanel(p); }};
}

PanelRow makeDisplayControls(DisplaySelection& model, const DisplayWindow::Panel& panel, QWidget* parent) {
    auto* controls = new DisplayControls(model, panel, true, parent);
    return {controls, [controls](const DisplayWindow::Panel& p) { controls->setPanel(p); }};
}

ModelRow makeGroupBrightness(DisplaySelection& model, QWidget* parent) {
    auto* group = new GroupBrightness(model, parent);
    group->setObjectName("groupBrightness");
    return {group, [group] { group->refresh(); }};
}

} // namespace veluna
