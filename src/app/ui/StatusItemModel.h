#pragma once
// What the status item shows and what its clicks and the application menu do, decided without any
// widget: the view only maps these values onto its button and menus.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/console/DisplayWindow.h"
#include "app/tools/MenuBarDesign.h"

namespace veluna {

struct StatusItemLook {
    std::string title; // beside the mark; empty: the item is square and shows the mark only
    std::string description;
    std::string toolTip;
    std::string accessibilityLabel;
    bool square() const { return title.empty(); }
};

StatusItemLook statusItemLook(const MenuBarDesign& design, const std::vector<DisplayWindow::Panel>& panels);

// The mouse-up that reached the status item; none when there is no current event.
struct StatusClick {
    enum class Button : unsigned char { left, right, other };
    Button button = Button::left;
    bool control = false;
};
enum class StatusClickTarget : unsigned char { popover, toolsMenu };
StatusClickTarget routeStatusClick(const std::optional<StatusClick>& click);

// The application menu as a tree, rebuilt from scratch in the current language.
struct MenuEntry {
    enum class Command : unsigned char {
        none,
        showQuickPanel,
        showControls,
        refreshDisplays,
        quit,
        undo,
        redo,
        cut,
        copy,
        paste,
        selectAll,
        selectLanguage
    };
    std::string title;
    Command command = Command::none;
    std::string shortcut; // portable key text ("Ctrl+Shift+D": Ctrl is the platform's command key)
    bool separator = false;
    std::string language; // selectLanguage: the code it picks ("" follows the system)
    bool checked = false; // selectLanguage: the current choice
    bool checkable = false;
    std::string name; // a menu another part fills: "application" (first), "workspace"
    std::vector<MenuEntry> children;
};

// "Veluna" (the application menu), "Edit" and an empty "Workspace" menu; `selection` is the stored
// language choice that carries the check mark.
std::vector<MenuEntry> mainMenuTree(std::string_view selection);

} // namespace veluna
