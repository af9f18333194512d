#pragma once
// What the controls of the menu-bar style editor ask of the design, without any widget. A mark
// keeps the detail and a detail keeps the mark; a control asks nothing when the design already is
// what it would make (the current mark, the current detail, Reset at the default).

#include <optional>
#include <string>

#include "app/console/MenuBarDesign.h"

namespace veluna {

struct MenuBarChoice {
    static std::optional<MenuBarDesign> mark(const MenuBarDesign& design, MenuMark mark);
    static std::optional<MenuBarDesign> detail(const MenuBarDesign& design, MenuBarDesign::Detail detail);
    static std::optional<MenuBarDesign> reset(const MenuBarDesign& design);
    // Reset is offered exactly while the design is not the default one.
    static bool canReset(const MenuBarDesign& design) { return design != MenuBarDesign{}; }
    // The mark's name under its button, in the interface language.
    static std::string title(MenuMark mark);
};

} // namespace veluna
