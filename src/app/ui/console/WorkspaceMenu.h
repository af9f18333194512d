#pragma once
// Console menus shown from value trees: the tools menu under the status item and behind the
// console's "Tools" button. Each item keeps exactly its entry's enabled and check state.

#include <vector>

#include <QToolButton>

#include "app/console/DisplaySelection.h"

class QMenu;

namespace veluna {

// Fills `menu` with `entries`; a command item runs its entry once when chosen, checked or not.
void fillMenu(QMenu* menu, const std::vector<WorkspaceMenuEntry>& entries);

// The "Tools" menu button; its menu is built from the model each time it opens.
class WorkspaceMenu : public QToolButton {
public:
    WorkspaceMenu(DisplaySelection& model, bool iconOnly, QWidget* parent = nullptr);
    void refresh();

private:
    DisplaySelection& model_;
    bool iconOnly_;
    QMenu* menu_;
};

} // namespace veluna
