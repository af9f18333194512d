/*
 * Turns a control of the style editor into a complete new design. mark, detail and reset each
 * build their candidate from the current design or the default, then hand it to changed, which
 * drops a candidate equal to the current design.
 */
#include "app/console/MenuBarChoice.h"

#include "engine/model/AppLanguage.h"

namespace veluna {

namespace {
std::optional<MenuBarDesign> changed(const MenuBarDesign& from, const MenuBarDesign& to) {
    if (to == from) return std::nullopt;
    return to;
}
} // namespace

std::optional<MenuBarDesign> MenuBarChoice::mark(const MenuBarDesign& design, MenuMark mark) {
    return changed(design, MenuBarDesign{mark, design.detail});
}

std::optional<MenuBarDesign> MenuBarChoice::detail(const MenuBarDesign& design,
                                                   MenuBarDesign::Detail detail) {
    return changed(design, MenuBarDesign{design.mark, detail});
}

std::optional<MenuBarDesign> MenuBarChoice::reset(const MenuBarDesign& design) {
    return changed(design, MenuBarDesign{});
}

std::string MenuBarChoice::title(MenuMark mark) {
    switch (mark) {
    case MenuMark::wave:
        return L("流光");
    case MenuMark::pixels:
        return L("像素");
    case MenuMark::outline:
        break;
    }
    // The outline case breaks out to here, so the function returns a title for a value outside the
    // enum too.
    return L("极简");
}

} // namespace veluna
