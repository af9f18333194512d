#pragma once
// The popover's mode row for one display: the size menu, the refresh-rate menu and the favourites
// menu. Each entry applies its choice at once; the menus are rebuilt from the newest snapshot each
// time they open.

#include <QToolButton>
#include <QWidget>

#include "app/console/DisplaySelection.h"

class QMenu;

namespace veluna {

// A menu button over one display's snapshot, filled anew from the newest snapshot each time it opens.
class PanelMenuButton : public QToolButton {
public:
    PanelMenuButton(DisplaySelection& model, const char* name, QWidget* parent);
    virtual void setPanel(const DisplayWindow::Panel& panel) = 0;
    virtual void rebuild() = 0;

protected:
    DisplaySelection& model_;
    DisplayWindow::Panel panel_;
    QMenu* menu_;
};

class ResolutionMenu : public PanelMenuButton {
public:
    ResolutionMenu(DisplaySelection& model, const DisplayWindow::Panel& panel, QWidget* parent = nullptr);
    void setPanel(const DisplayWindow::Panel& panel) override;
    void rebuild() override;
};

class RefreshMenu : public PanelMenuButton {
public:
    RefreshMenu(DisplaySelection& model, const DisplayWindow::Panel& panel, QWidget* parent = nullptr);
    void setPanel(const DisplayWindow::Panel& panel) override;
    void rebuild() override;
};

class CompactModePicker : public QWidget {
public:
    CompactModePicker(DisplaySelection& model, const DisplayWindow::Panel& panel, QWidget* parent = nullptr);
    void setPanel(const DisplayWindow::Panel& panel);
    void rebuildFavorites();

    ResolutionMenu* sizes() const { return sizes_; }
    RefreshMenu* rates() const { return rates_; }
    QToolButton* favorites() const { return favorites_; }

private:
    DisplaySelection& model_;
    DisplayWindow::Panel panel_;
    ResolutionMenu* sizes_;
    RefreshMenu* rates_;
    QToolButton* favorites_;
    QMenu* favoritesMenu_;
};

} // namespace veluna
