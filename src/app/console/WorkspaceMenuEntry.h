#pragma once
// One node of a console menu as a plain value: the tools menu and its submenus are built as a tree
// of these each time a menu opens, then shown as a native menu or behind a menu button.

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace veluna {

struct WorkspaceMenuEntry {
    struct Command {
        std::string title; // already looked up
        std::optional<std::string> symbol;
        bool enabled = true;
        std::optional<bool> checked; // none: the item has no check state
        std::function<void()> run;
    };
    struct Submenu {
        std::string title;
        std::vector<WorkspaceMenuEntry> children;
        std::optional<std::string> symbol;
        bool enabled = true;
    };
    struct Separator {};

    std::variant<Command, Submenu, Separator> value;
};

} // namespace veluna
