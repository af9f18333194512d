#pragma once
// The console window's two sheets, shown while the console model asks for them: the identity
// editor while `editingDisplay` names a display among the panels, the menu-bar style editor while
// `editingMenu` is set. Each is a window-modal dialog on the console window; dismissing it clears
// the model's request, and a request withdrawn (the display gone, a mode waiting for an answer)
// closes it, dropping an unsaved draft.

#include <string>

#include <QObject>
#include <QPointer>

#include "app/console/DisplaySelection.h"

class QWidget;

namespace veluna {

class IdentityEditor;
class MenuBarEditor;

class ConsoleSheets : public QObject {
public:
    // Lives as long as `window`, the console window the sheets are shown on.
    ConsoleSheets(DisplaySelection& model, QWidget* window);

    IdentityEditor* identityEditor() const;
    MenuBarEditor* menuEditor() const;

private:
    void refresh();
    void openIdentityEditor(const DisplayWindow::Panel& panel);
    void updateIdentityEditor(const DisplayWindow::Panel& panel);

    DisplaySelection& model_;
    QWidget* window_;
    QPointer<IdentityEditor> identity_;
    std::string identityID_;
    QPointer<MenuBarEditor> menu_;
};

} // namespace veluna
