#pragma once
// The status item on the menu bar and the application menu: the controller's `StatusMenu`, drawn
// from the plain decisions of StatusItemModel.

#include <functional>
#include <optional>

#include <QImage>
#include <QPointer>
#include <QWidget>

#include "app/controller/ControllerParts.h"
#include "app/ui/StatusItemModel.h"

class QMenu;
class QSystemTrayIcon;
#include <QMenuBar>

namespace veluna {

// The button of the status item: the mark and, when there is one, the text after it.
class StatusItemButton : public QWidget {
public:
    explicit StatusItemButton(QWidget* parent = nullptr);
    void setMark(QImage templateImage);
    void setTitle(const QString& title);
    const QString& title() const { return title_; }
    bool square() const { return title_.isEmpty(); }
    void setHighlighted(bool on);
    std::function<void(const StatusClick&)> clicked;
    QSize sizeHint() const override;

    static constexpr int kSquareLength = 24;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage mark_;
    QString title_;
    bool highlighted_ = false;
};

class StatusItem final : public StatusMenu {
public:
    struct Handlers {
        std::function<MenuBarDesign()> design; // the design in use (the controller's)
        std::function<void(StatusClickTarget, QWidget* button)> click;
        std::function<void(MenuEntry::Command, const std::string& language)> command;
        // Fills the "Workspace" menu (the console's navigation).
        std::function<void(QMenu*)> addNavigation;
        // Adds the update check's item to each new application menu, before its own items.
        std::function<void(QMenu*)> installUpdates = nullptr;
        // Places the item and the menu bar (the desk's menu bar).
        std::function<void(QWidget* item)> placeItem;
        std::function<void(QMenuBar*)> placeMenuBar;
    };
    explicit StatusItem(Handlers handlers);

    void createStatusItem() override;
    void updateStatusItem(const std::vector<DisplayWindow::Panel>& panels) override;
    void installMainMenu() override;

    StatusItemButton* button() const { return button_; }
    QMenuBar* menuBar() const { return menuBar_; }
    std::optional<MenuMark> drawnMark() const { return drawnMark_; }

private:
    QMenu* buildMenu(const MenuEntry& entry, QWidget* parent);

    Handlers handlers_;
    QPointer<StatusItemButton> button_;
    QPointer<QSystemTrayIcon> tray_; // none: the desktop has no system tray
    QPointer<QMenuBar> menuBar_;
    std::optional<MenuMark> drawnMark_;
};

// Outside text for a menu or button title: '&' would otherwise mark a mnemonic.
QString menuText(const std::string& text);
// Empties a menu that is filled anew on each opening, with what it made for its entries: its
// submenus and action groups, which `QMenu::clear()` would leave behind as its children.
void clearMenu(QMenu* menu);
// A section title in a menu, the menu made wide enough to show it whole: the style sizes a menu by
// its entries only and cuts a longer title.
QAction* addMenuSection(QMenu* menu, const std::string& text);

} // namespace veluna
