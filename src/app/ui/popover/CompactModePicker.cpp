/*
 * Fills the drop-down buttons of one display's mode row and turns a chosen entry into a request to
 * the model. Data comes in through setPanel, which stores a copy of the snapshot and updates
 * labels, visibility and enabled state; the menus are filled later, when aboutToShow fires, from
 * the copy held at that moment. Requests leave through DisplaySelection::send with the display
 * captured by value, so a menu that is already open keeps acting on the display it was filled for,
 * even if setPanel runs meanwhile. The model is captured as a raw pointer and must outlive these
 * widgets.
 */
#include "app/ui/popover/CompactModePicker.h"

#include <QHBoxLayout>
#include <QMenu>

#include "app/pages/MetricText.h"
#include "app/pages/ModeMenus.h"
#include "app/ui/Interaction.h"
#include "app/ui/SharedViews.h"
#include "app/ui/StatusItem.h"
#include "app/ui/SymbolIcon.h"
#include "engine/model/AppLanguage.h"

namespace veluna {

namespace {
// InstantPopup opens the menu on the press itself, so these buttons need no clicked handler. The
// fixed size policy holds them at their size hint and leaves spare width to the row's stretch.
void prepareButton(QToolButton* button, const char* name) {
    button->setObjectName(name);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString entryText(const std::string& title) {
    return menuText(isolateMetrics(title));
}

// One mode entry: ticked and disabled when it is the running mode. The display is copied, since
// sending may republish the panels.
void addModeEntries(QMenu* menu, DisplaySelection& model, const PhysicalDisplay& display,
                    const std::vector<ModeMenuEntry>& entries) {
    for (const auto& entry : entries) {
        // An entry without a choice is a group: its children go into a submenu by recursion, and
        // the group itself sends nothing.
        if (!entry.choice) {
            QMenu* sub = menu->addMenu(entryText(entry.title));
            addModeEntries(sub, model, display, entry.children);
            continue;
        }
        QAction* action = menu->addAction(entryText(entry.title));
        action->setEnabled(entry.enabled());
        if (entry.checked) action->setIcon(symbolIcon("checkmark", QPalette::Text, 16));
        DisplaySelection* m = &model;
        // The action is copied into the lambda as well, because the entry list may be gone by the
        // time of the click; rebuildFavorites, for one, passes a local vector.
        QObject::connect(action, &QAction::triggered, menu,
                         [m, display, sent = entry.choice->action] { m->send(display, sent); });
    }
}
} // namespace

PanelMenuButton::PanelMenuButton(DisplaySelection& model, const char* name, QWidget* parent)
    : QToolButton(parent), model_(model), menu_(new QMenu(this)) {
    prepareButton(this, name);
    setMenu(menu_);
    // The virtual rebuild runs from the signal, not from this constructor, where the derived class
    // does not exist yet. setMenu takes no ownership; the menu is deleted as a child of the
    // button.
    QObject::connect(menu_, &QMenu::aboutToShow, this, [this] { rebuild(); });
}

ResolutionMenu::ResolutionMenu(DisplaySelection& model, const DisplayWindow::Panel& panel, QWidget* parent)
    : PanelMenuButton(model, "resolutionMenu", parent) {
    ResolutionMenu::setPanel(panel);
}

void ResolutionMenu::setPanel(const DisplayWindow::Panel& panel) {
    panel_ = panel;
    setText(menuText(L("缩放")));
    setIcon(symbolIcon("arrow.up.left.and.down.right.magnifyingglass", QPalette::ButtonText));
    // No entries hides the button, while unavailable mode menus only grey it out.
    setVisible(!resolutionMenuEntries(panel_).empty());
    setEnabled(modeMenusAvailable(panel_));
}

void ResolutionMenu::rebuild() {
    clearMenu(menu_);
    addModeEntries(menu_, model_, panel_.display, resolutionMenuEntries(panel_));
    // The two entries below appear only while the panel has a current rung; otherwise the menu
    // ends with the modes.
    if (!panel_.currentRung) return;
    menu_->addSeparator();
    QAction* restore = menu_->addAction(menuText(L("启动时恢复虚拟 Veluna")));
    restore->setCheckable(true);
    restore->setChecked(panel_.restoreVirtualHiDPIOnLaunch);
    DisplaySelection* m = &model_;
    PhysicalDisplay display = panel_.display;
    // triggered fires on a user's choice and not on setChecked above, so filling the menu sends
    // nothing. The argument is the state after the click: choosing the ticked entry sends false.
    QObject::connect(restore, &QAction::triggered, menu_, [m, display](bool on) {
        m->send(display, DisplayAction{DisplayAction::RestoreVirtualHiDPIOnLaunch{on}});
    });
    // The request is a toggle without a target state; it means "off" here because of the
    // currentRung check above.
    QAction* off = menu_->addAction(menuText(L("关闭虚拟 Veluna")));
    QObject::connect(off, &QAction::triggered, menu_,
                     [m, display] { m->send(display, DisplayAction{DisplayAction::ToggleVeluna{}}); });
}

RefreshMenu::RefreshMenu(DisplaySelection& model, const DisplayWindow::Panel& panel, QWidget* parent)
    : PanelMenuButton(model, "refreshMenu", parent) {
    // Must follow the base constructor, whose prepareButton call sets text beside icon.
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    RefreshMenu::setPanel(panel);
}

void RefreshMenu::setPanel(const DisplayWindow::Panel& panel) {
    panel_ = panel;
    setText(entryText(refreshMenuLabel(panel_)));
    setToolTip(plainToolTip(L("更改刷新率")));
    setAccessibleDescription(QString::fromStdString(L("更改刷新率")));
    setVisible(!refreshMenuEntries(panel_).empty());
    setEnabled(modeMenusAvailable(panel_));
}

void RefreshMenu::rebuild() {
    clearMenu(menu_);
    DisplaySelection* m = &model_;
    PhysicalDisplay display = panel_.display;
    // The ticked rate stays enabled: choosing it sends the request again.
    for (const auto& entry : refreshMenuEntries(panel_)) {
        QAction* action = menu_->addAction(entryText(entry.title));
        // The tick is an icon taken from the snapshot, not a checkable state, so a click does not
        // move it; it moves when the menu is filled again from a newer snapshot.
        if (entry.checked) action->setIcon(symbolIcon("checkmark", QPalette::Text, 16));
        QObject::connect(action, &QAction::triggered, menu_, [m, display, rate = entry.rate] {
            m->send(display, DisplayAction{DisplayAction::Refresh{rate}});
        });
    }
}

CompactModePicker::CompactModePicker(DisplaySelection& model, const DisplayWindow::Panel& panel,
                                     QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName("compactModePicker");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    sizes_ = new ResolutionMenu(model, panel, this);
    rates_ = new RefreshMenu(model, panel, this);
    favorites_ = new QToolButton(this);
    PressFeedback::install(favorites_, 0.975);
    RowHighlight::install(favorites_);
    prepareButton(favorites_, "favoritesMenu");
    favoritesMenu_ = new QMenu(favorites_);
    favorites_->setMenu(favoritesMenu_);
    QObject::connect(favoritesMenu_, &QMenu::aboutToShow, this, [this] { rebuildFavorites(); });
    row->addWidget(sizes_);
    row->addWidget(rates_);
    // Takes the spare width, which keeps the favourites button at the far end of the row.
    row->addStretch(1);
    row->addWidget(favorites_);
    // Comes last because setPanel touches all three buttons, and favorites_ has no text or icon
    // until then.
    setPanel(panel);
}

void CompactModePicker::setPanel(const DisplayWindow::Panel& panel) {
    panel_ = panel;
    sizes_->setPanel(panel);
    rates_->setPanel(panel);
    favorites_->setText(menuText(L("收藏")));
    favorites_->setIcon(symbolIcon("star", QPalette::ButtonText));
    favorites_->setEnabled(modeMenusAvailable(panel));
    // Mirroring hides the whole row, whatever visibility the size and rate buttons chose for
    // themselves.
    setVisible(!panel.mirrored);
}

void CompactModePicker::rebuildFavorites() {
    clearMenu(favoritesMenu_);
    auto entries = favoriteMenuEntries(panel_);
    if (!entries.empty()) {
        addModeEntries(favoritesMenu_, model_, panel_.display, entries);
        return;
    }
    // With no favourites the menu still offers one entry, which leads to the console's display
    // page. The page is set before Show is sent.
    QAction* add = favoritesMenu_->addAction(menuText(L("在控制台中收藏模式…")));
    DisplaySelection* m = &model_;
    QObject::connect(add, &QAction::triggered, favoritesMenu_, [m] {
        m->setPage(ConsolePage::display);
        m->send(WorkspaceAction{WorkspaceAction::Show{}});
    });
}

} // namespace veluna
