#pragma once
// The console window's whole content: the sidebar beside the detail area. The detail area shows
// the selected display's page (its header above the page itself; the Lighting Scenes page alone),
// the bar that applies a mode picked on the Display Modes page, the global notice, or "No Displays
// Detected", and under it all the keep-or-revert bar while a mode change waits for an answer. It
// holds one piece of state of its own, the picked mode not yet applied. While the palette is open
// the content takes no clicks or keys.

#include <optional>
#include <string>

#include <QWidget>

#include "app/console/DisplaySelection.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace veluna {

class ConfirmationBar;
class ConsoleSidebar;
class DisplayControls;
class DisplayHeader;
class ModeBrowser;
class Notice;
class ScreenCheckDesk;
class SelectionBar;

class ConsoleContent : public QWidget {
public:
    explicit ConsoleContent(DisplaySelection& model, QWidget* parent = nullptr);
    void refresh();

    // The mode picked in the catalogue (or by a palette mode command) and not applied yet.
    const std::optional<FavoriteMode>& selected() const { return selected_; }
    void choose(std::optional<FavoriteMode> mode);

    ConsoleSidebar* sidebar() const { return sidebar_; }
    ConfirmationBar* confirmationBar() const { return confirmation_; }
    // The Display Modes page's catalogue while that page shows.
    ModeBrowser* modeBrowser() const { return modes_; }

private:
    // The one place a page's own view is made, given the selected display (none on the Lighting
    // Scenes page, which concerns all displays).
    QWidget* makePage(ConsolePage page, const DisplayWindow::Panel* panel, QWidget* parent);
    void rebuildPage(const std::optional<DisplayWindow::Panel>& shown);
    void applyChangeRules(const std::optional<DisplayWindow::Panel>& shown);

    DisplaySelection& model_;
    std::optional<FavoriteMode> selected_;
    bool refreshing_ = false;

    ConsoleSidebar* sidebar_;
    QWidget* empty_;
    QLabel* emptyTitle_;
    QLabel* emptyText_;
    QScrollArea* scroll_;
    std::string pageKey_;
    QWidget* pageStack_ = nullptr;
    DisplayHeader* header_ = nullptr;
    DisplayControls* controls_ = nullptr; // on the display page
    ModeBrowser* modes_ = nullptr;        // on the display page
    ScreenCheckDesk* check_ = nullptr;    // on the screen test page
    QWidget* offView_ = nullptr;
    QLabel* offTitle_ = nullptr;
    QLabel* offText_ = nullptr;
    Notice* message_ = nullptr;
    SelectionBar* bar_;
    Notice* notice_;
    QWidget* confirmationLine_;
    ConfirmationBar* confirmation_;

    // What the change rules compare against; none before the first refresh.
    std::optional<std::string> lastSelectedID_;
    std::optional<ConsolePage> lastPage_;
    std::optional<std::string> lastShown_;
    bool lastReady_ = false, lastMirrored_ = false;
};

} // namespace veluna
