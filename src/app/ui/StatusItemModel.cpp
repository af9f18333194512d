/*
 * Works out the texts of the status item, the target of a click and the application menu tree as
 * plain values. The functions keep no state between calls, so a change of panels, design or
 * language shows only once the caller asks again and maps the new result onto its widgets.
 */
#include "app/ui/StatusItemModel.h"

#include "app/console/DisplaySelection.h"
#include "engine/model/AppLanguage.h"

namespace veluna {

StatusItemLook statusItemLook(const MenuBarDesign& design, const std::vector<DisplayWindow::Panel>& panels) {
    StatusItemLook look;
    look.title = design.text(panels);
    const DisplayWindow::Panel* main = mainPanel(panels);
    if (main) {
        static constexpr const char* separator = "  \u00B7  ";
        // Same mark, but with the detail fixed, so the description gives title, size and rate
        // whatever detail the design in use shows beside the mark.
        MenuBarDesign size{design.mark, MenuBarDesign::Detail::size};
        MenuBarDesign rate{design.mark, MenuBarDesign::Detail::rate};
        look.description =
            displayTitle(*main) + separator + size.text(panels) + separator + rate.text(panels);
    } else {
        look.description = "Veluna";
    }
    // The hint's text begins with its own line break.
    look.toolTip = look.description + L("\n左键打开快捷面板，右键打开工具");
    look.accessibilityLabel = "Veluna\uFF0C" + look.description;
    return look;
}

StatusClickTarget routeStatusClick(const std::optional<StatusClick>& click) {
    // A right click, or a left click with Control held, opens the tools. Everything else,
    // including no click at all and the other buttons, opens the popover.
    if (click && (click->button == StatusClick::Button::right ||
                  (click->button == StatusClick::Button::left && click->control)))
        return StatusClickTarget::toolsMenu;
    return StatusClickTarget::popover;
}

std::vector<MenuEntry> mainMenuTree(std::string_view selection) {
    using C = MenuEntry::Command;
    auto item = [](std::string title, C command, std::string shortcut = {}) {
        MenuEntry e;
        e.title = std::move(title);
        e.command = command;
        e.shortcut = std::move(shortcut);
        return e;
    };
    MenuEntry separator;
    separator.separator = true;

    MenuEntry languages;
    languages.title = L("软件语言");
    // The empty code comes first and stands for following the system.
    std::vector<std::string> codes{""};
    for (auto code : AppLanguage::supported)
        codes.emplace_back(code);
    for (const auto& code : codes) {
        MenuEntry e = item(AppLanguage::name(code), C::selectLanguage);
        e.language = code;
        e.checkable = true;
        // An empty `selection` therefore checks the first entry, and a code outside the list
        // checks none.
        e.checked = code == selection;
        languages.children.push_back(std::move(e));
    }

    MenuEntry application;
    application.title = "Veluna";
    application.name = "application"; // the update check puts its item first
    application.children = {std::move(languages),
                            item(L("打开菜单栏面板"), C::showQuickPanel, "Ctrl+Shift+D"),
                            item(L("打开显示控制台"), C::showControls, "Ctrl+0"),
                            item(L("刷新显示器"), C::refreshDisplays, "Ctrl+R"),
                            separator,
                            item(L("退出并恢复显示"), C::quit, "Ctrl+Q")};

    MenuEntry edit;
    edit.title = L("编辑");
    edit.children = {item(L("撤销"), C::undo, "Ctrl+Z"),
                     item(L("重做"), C::redo, "Ctrl+Shift+Z"),
                     separator,
                     item(L("剪切"), C::cut, "Ctrl+X"),
                     item(L("复制"), C::copy, "Ctrl+C"),
                     item(L("粘贴"), C::paste, "Ctrl+V"),
                     item(L("全选"), C::selectAll, "Ctrl+A")};

    MenuEntry workspace;
    workspace.title = L("工作区");
    // Left without children: the name is what makes StatusItem pass this menu to its navigation
    // handler.
    workspace.name = "workspace";
    return {std::move(application), std::move(edit), std::move(workspace)};
}

} // namespace veluna
