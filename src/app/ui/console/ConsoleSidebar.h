#pragma once
// The console window's left column: the product mark and language menu, the quick-actions button,
// the five pages under "Workspace" and every display under "Displays", the selected display's
// rendered pixels, the update check, and a footer with the tools menu, the menu-bar style and
// refresh buttons. It writes only `palette`, `page` and `selectedID`.

#include <string>
#include <vector>

#include <QWidget>

#include "app/console/DisplaySelection.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace veluna {

class CheckUpdatesButton;
class DisplayListLabel;
class LanguageMenu;
class SidebarRow;
class WorkspaceMenu;

class ConsoleSidebar : public QWidget {
public:
    static constexpr int kWidth = 208;

    explicit ConsoleSidebar(DisplaySelection& model, QWidget* parent = nullptr);
    void refresh();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    DisplaySelection& model_;
    LanguageMenu* language_;
    QPushButton* quick_;
    QLabel* quickTitle_;
    QLabel* workspace_;
    QLabel* displays_;
    std::vector<SidebarRow*> pages_;
    QVBoxLayout* displayRows_;
    std::vector<std::string> rowIDs_;
    std::vector<SidebarRow*> rows_;
    std::vector<DisplayListLabel*> labels_;
    QWidget* facts_;
    QLabel* factsTitle_;
    QLabel* pixels_;
    QLabel* scale_;
    QLabel* profile_;
    CheckUpdatesButton* updates_;
    WorkspaceMenu* tools_;
    QPushButton* menuStyle_;
    QPushButton* refresh_;
};

} // namespace veluna
