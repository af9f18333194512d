/*
 * Turns the console model's state into the tree of entries behind the tools menu, with the
 * favourites and light scenes as submenus that can also be built alone. Titles, check marks and
 * enabled states are fixed while the tree is built, whereas the handlers run later, when the state
 * may have moved on. Handlers reach the rest of the program through action_ for a single display
 * and workspace_ for the application as a whole, or change the model directly. They capture the
 * model by pointer, so it must outlive the menu.
 */
#include "app/console/WorkspaceMenuEntry.h"

#include <cmath>

#include "app/console/DisplaySelection.h"
#include "engine/model/AppLanguage.h"

namespace veluna {

namespace {
using Entry = WorkspaceMenuEntry;

Entry command(std::string title, std::optional<std::string> symbol, bool enabled, std::optional<bool> checked,
              std::function<void()> run) {
    return {Entry::Command{std::move(title), std::move(symbol), enabled, checked, std::move(run)}};
}
Entry submenu(std::string title, std::vector<Entry> children, std::optional<std::string> symbol,
              bool enabled = true) {
    return {Entry::Submenu{std::move(title), std::move(children), std::move(symbol), enabled}};
}
Entry separator() {
    return {Entry::Separator{}};
}

// Every favourite of the display, in group order.
std::vector<ModeChoice> favoriteChoices(const DisplayWindow::Panel& panel) {
    std::vector<ModeChoice> choices;
    for (const auto& group : panel.resolutionGroups(true, true))
        choices.insert(choices.end(), group.modes.begin(), group.modes.end());
    return choices;
}

std::string panelSymbol(const DisplayWindow::Panel& panel) {
    return panel.builtIn ? "laptopcomputer" : panel.isVirtual ? "macwindow" : "display";
}
} // namespace

// Wraps a workspace action in an entry that is always enabled; an entry that can be disabled is
// built with command() instead. The action is stored in the closure, so its payload is the one
// chosen when the menu was built.
WorkspaceMenuEntry DisplaySelection::tool(std::string title, WorkspaceAction action,
                                          std::optional<bool> checked, std::optional<std::string> symbol) {
    return command(std::move(title), std::move(symbol), true, checked,
                   [this, action = std::move(action)] { workspace_(action); });
}

std::vector<WorkspaceMenuEntry> DisplaySelection::favoriteCommands() {
    std::vector<Entry> entries;
    for (const auto& panel : panels_) {
        if (!panel.connected || panel.mirrored || panel.favorites.empty()) continue;
        auto choices = favoriteChoices(panel);
        // A display can have stored favourites and yet none among its resolution groups. Stopping
        // here avoids a heading with nothing under it.
        if (choices.empty()) continue;
        // The separator goes in ahead of each display's block except the first, so the list
        // neither starts with one nor shows two in a row.
        if (!entries.empty()) entries.push_back(separator());
        // A disabled entry with an empty handler serves as the display's heading.
        entries.push_back(command(displayTitle(panel), panelSymbol(panel), false, std::nullopt, [] {}));
        for (const auto& choice : choices) {
            bool current = panel.isCurrent(choice);
            // The handler looks again at the newest snapshot before it sends anything.
            auto run = [this, uuid = panel.display.uuid, id = choice.id] {
                // The panel is copied out of panels_, so the code below does not depend on that
                // list staying unchanged while setSelectedID and action_ run.
                std::optional<DisplayWindow::Panel> now;
                for (const auto& p : panels_)
                    if (p.display.uuid == uuid) {
                        now = p;
                        break;
                    }
                if (!now || !now->connected || now->pending || now->mirrored) return;
                // The favourite is found again by id, and the action sent is the one from the
                // newest panel, not the one seen when the menu was built. If it is no longer a
                // favourite, the loop ends and nothing is sent.
                for (const auto& found : favoriteChoices(*now)) {
                    if (!(found.id == id)) continue;
                    // The mode may have become current since the menu was built, and then there is
                    // nothing to switch.
                    if (now->isCurrent(found)) return;
                    setSelectedID(uuid);
                    action_(now->display, found.action);
                    return;
                }
            };
            // The current mode is ticked and disabled. The others get no check state at all, which
            // is different from an unticked one.
            entries.push_back(command(choice.size.label() + " \u00B7 " + choice.detail(), std::nullopt,
                                      !panel.pending && !current,
                                      current ? std::optional<bool>(true) : std::nullopt, std::move(run)));
        }
    }
    if (!entries.empty()) entries.push_back(separator());
    entries.push_back(command(L("管理收藏模式…"), "star", true, std::nullopt, [this] {
        auto shown = selected();
        // The selection moves only when the selected display cannot show favourites. It goes to
        // the first connected display that is not mirrored, or stays as it is when there is none.
        if (!shown || !shown->connected || shown->mirrored) {
            std::string first = selectedID_;
            for (const auto& p : panels_)
                if (p.connected && !p.mirrored) {
                    first = p.display.uuid;
                    break;
                }
            setSelectedID(first);
        }
        setPage(ConsolePage::display);
        // A fresh UUID makes each request differ from the one before, so a second click is not
        // mistaken for the same request.
        setFavoritesRequest(QUuid::createUuid());
        // The window is shown last, once the display, the page and the request are in place.
        workspace_(WorkspaceAction{WorkspaceAction::Show{}});
    }));
    return entries;
}

std::vector<WorkspaceMenuEntry> DisplaySelection::sceneCommands() {
    std::vector<Entry> entries;
    auto current = lights();
    for (const auto& scene : scenes_) {
        // A scene the lights already match is ticked and disabled; another one is enabled only if
        // it can be applied now.
        bool matches = scene.matches(current);
        entries.push_back(command(scene.name, std::nullopt, !matches && canApply(scene),
                                  matches ? std::optional<bool>(true) : std::nullopt,
                                  [this, scene] { applyScene(scene, false); }));
    }
    // The entry stays in the menu but disabled while the previous scene cannot be applied. The
    // handler works on a copy, so a later change of previousScene_ does not alter what it
    // restores.
    if (previousScene_)
        entries.push_back(command(L("撤销亮度更改"), "arrow.uturn.backward", canApply(*previousScene_),
                                  std::nullopt,
                                  [this, scene = *previousScene_] { applyScene(scene, true); }));
    if (!entries.empty()) entries.push_back(separator());
    entries.push_back(command(L("管理光线场景…"), "sun.horizon", true, std::nullopt, [this] {
        setPage(ConsolePage::scenes);
        workspace_(WorkspaceAction{WorkspaceAction::Show{}});
    }));
    return entries;
}

std::vector<WorkspaceMenuEntry> DisplaySelection::tools() {
    using W = WorkspaceAction;
    auto shown = selected();
    std::vector<Entry> menu;
    menu.push_back(tool(L("打开控制台"), W{W::Show{}}, std::nullopt, "macwindow"));

    std::vector<Entry> languages;
    // The code arrives as a view, so the handler keeps its own string; the view need not last
    // until the click.
    auto language = [&](std::string_view code) {
        languages.push_back(command(AppLanguage::name(code), std::nullopt, true,
                                    code == AppLanguage::shared().selection(),
                                    [code = std::string(code)] { AppLanguage::shared().select(code); }));
    };
    language("");
    for (auto code : AppLanguage::supported)
        language(code);
    menu.push_back(submenu(L("软件语言"), std::move(languages), "globe"));
    menu.push_back(command(L("菜单栏外观…"), "menubar.rectangle", !confirmation_, std::nullopt,
                           [this] { openMenuEditor(); }));
    menu.push_back(separator());
    menu.push_back(submenu(L("收藏模式"), favoriteCommands(), "star"));
    menu.push_back(submenu(L("光线场景"), sceneCommands(), "sun.horizon"));
    menu.push_back(separator());

    std::vector<Entry> sizes;
    for (auto [key, size] :
         {std::pair{"1920 × 1080 · 横屏", Rung{1920, 1080}}, std::pair{"1440 × 900 · 横屏", Rung{1440, 900}},
          std::pair{"900 × 1440 · 竖屏", Rung{900, 1440}}})
        sizes.push_back(tool(L(key), W{W::AddVirtual{size}}));
    // The submenu as a whole is disabled while creating_ is set, which blocks a second request
    // during the first.
    menu.push_back(submenu(L("新建虚拟屏幕"), std::move(sizes), "plus.rectangle.on.rectangle", !creating_));
    // The preview entry needs a connected display and is disabled while a preview exists; the stop
    // entry below appears in just that case, whatever display is selected.
    if (shown && shown->connected)
        menu.push_back(command(L("灰度预览"), "circle.lefthalf.filled", !preview_, std::nullopt,
                               [this, display = shown->display] {
                                   action_(display,
                                           DisplayAction{DisplayAction::Preview{PreviewStyle::grayscale()}});
                               }));
    if (preview_) menu.push_back(tool(L("停止预览或串流"), W{W::StopPreview{}}));

    std::vector<Entry> colors;
    // A switch missing from colors_ gets no entry. The tick shows the recorded state and the click
    // sends its opposite: a switch recorded as on sends off. The value is settled here, not at the
    // click.
    for (auto [color, key] :
         {std::pair{SystemColor::appearance, "深色外观"}, std::pair{SystemColor::nightShift, "夜览"},
          std::pair{SystemColor::trueTone, "原彩显示"}})
        if (auto state = colors_.find(color); state != colors_.end())
            colors.push_back(tool(L(key), W{W::SetSystemColor{color, !state->second}}, state->second));
    if (!colors.empty()) colors.push_back(separator());
    colors.push_back(tool(L("浅色与深色外观…"), W{W::AppearanceSettings{}}));
    // These switches live in the system's Displays settings. The dispatch drops a display's own
    // action while it is off, so for such a display the same pane is opened as a workspace action.
    if (shown && shown->connected)
        colors.push_back(
            command(L("原彩显示与夜览…"), std::nullopt, true, std::nullopt, [this, display = shown->display] {
                action_(display, DisplayAction{DisplayAction::DisplaySettings{}});
            }));
    else if (shown)
        colors.push_back(tool(L("原彩显示与夜览…"), W{W::DisplaySettings{}}));
    menu.push_back(submenu(L("系统颜色"), std::move(colors), "paintpalette"));

    std::vector<Entry> volume;
    // The level is compared as a whole percentage, so 0.2501 becomes 25 and ticks "25%", while
    // 0.33 becomes 33 and ticks nothing. Comparing the fractions themselves would lose the tick
    // over tiny differences. With no known volume, only the sound settings entry remains.
    if (volume_) {
        long percent = std::lround(*volume_ * 100);
        for (int step : {0, 25, 50, 75, 100})
            volume.push_back(tool(std::to_string(step) + "%", W{W::Volume{step / 100.0}}, percent == step));
    }
    volume.push_back(tool(L("打开声音设置"), W{W::SoundSettings{}}));
    menu.push_back(submenu(L("系统音量"), std::move(volume), "speaker.wave.2"));
    menu.push_back(separator());

    menu.push_back(tool(L("刷新显示器"), W{W::Refresh{}}, std::nullopt, "arrow.clockwise"));
    menu.push_back(tool(L("系统显示器设置…"), W{W::DisplaySettings{}}, std::nullopt, "display"));
    menu.push_back(tool(L("登录时启动"), W{W::Login{}}, login_));
    // This calls the model itself and not workspace_, and is enabled only while
    // canCheckForUpdates() agrees.
    menu.push_back(command(L("检查更新"), "arrow.down.circle", canCheckForUpdates(), std::nullopt,
                           [this] { checkForUpdates(); }));
    menu.push_back(tool(L("官方网站"), W{W::OfficialWebsite{}}, std::nullopt, "safari"));
    menu.push_back(separator());
    menu.push_back(tool(L("退出并恢复显示"), W{W::Quit{}}, std::nullopt, "power"));
    return menu;
}

} // namespace veluna
