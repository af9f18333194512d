#include "app/ui/popover/PopoverRows.h"

#include <cmath>

#include <QHBoxLayout>
#include <QLabel>

#include "app/ui/SharedViews.h"
#include "app/ui/console/DisplayPowerToggle.h"
#include "engine/model/AppLanguage.h"

namespace veluna {

namespace {
std::string percent(double level) {
    return std::to_string(int(std::lround(level * 100))) + "%";
}

// Until the shared level controls are plugged in here, the levels are shown as text.
std::string levelsText(const DisplayWindow::Panel& panel) {
    return L("亮度") + " " + (panel.brightness ? percent(*panel.brightness) : std::string("\u2014"));
}
} // namespace

PanelRow makePowerToggle(DisplaySelection& model, const DisplayWindow::Panel& panel, QWidget* parent) {
    auto* toggle = new DisplayPowerToggle(model, panel, parent);
    toggle->setObjectName("powerToggle");
    return {toggle, [toggle](const DisplayWindow::Panel& p) { toggle->setPanel(p); }};
}

PanelRow makeDisplayControls(DisplaySelection&, const DisplayWindow::Panel& panel, QWidget* parent) {
    auto* label = plainLabel({}, parent);
    label->setObjectName("displayControls");
    auto update = [label](const DisplayWindow::Panel& p) {
        label->setText(QString::fromStdString(levelsText(p)));
    };
    update(panel);
    return {label, update};
}

ModelRow makeGroupBrightness(DisplaySelection& model, QWidget* parent) {
    auto* label = plainLabel({}, parent);
    label->setObjectName("groupBrightness");
    DisplaySelection* m = &model;
    auto update = [label, m] {
        std::string text = L("亮度");
        for (const auto& light : m->lights())
            text += "  " + light.name + " " + percent(light.level);
        label->setText(QString::fromStdString(text));
    };
    update();
    return {label, update};
}

} // namespace veluna
