#include "app/ui/popover/PopoverRows.h"

#include <cmath>

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include "app/ui/SharedViews.h"
#include "app/ui/StatusItem.h"
#include "app/ui/SymbolIcon.h"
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
    auto* button = new QToolButton(parent);
    button->setObjectName("powerToggle");
    button->setAutoRaise(true);
    DisplaySelection* m = &model;
    auto current = std::make_shared<DisplayWindow::Panel>(panel);
    QObject::connect(button, &QToolButton::clicked, button, [m, current] {
        PhysicalDisplay display = current->display;
        m->send(display, DisplayAction{DisplayAction::Power{!current->connected}});
    });
    auto update = [button, current](const DisplayWindow::Panel& p) {
        *current = p;
        button->setIcon(symbolIcon("power", button->palette().color(QPalette::ButtonText)));
        button->setVisible(p.canTogglePower);
    };
    update(panel);
    return {button, update};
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

void fillSceneMenu(QMenu* menu, DisplaySelection& model) {
    menu->clear();
    DisplaySelection* m = &model;
    for (const auto& scene : model.scenes()) {
        QAction* action = menu->addAction(menuText(scene.name));
        action->setEnabled(model.canApply(scene));
        QObject::connect(action, &QAction::triggered, menu, [m, scene] { m->applyScene(scene, false); });
    }
    if (menu->isEmpty()) menu->addAction(menuText(L("光线场景")))->setEnabled(false);
}

} // namespace veluna
