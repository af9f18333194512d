/*
 * Builds the quick-actions palette's list from the console model's present state, narrows it to a
 * query and moves the selection through it. Each entry pairs searchable text with a closure that
 * calls back into the model, so the list describes one moment while its actions run later. The id
 * ties the parts together: it keeps duplicates out while the list is built, and its prefix later
 * decides which search judges the entry. The modes come last, because they depend on a selected
 * display that may be unusable.
 */
#include "app/console/QuickItem.h"

#include <set>

#include <QKeySequence>

#include "app/console/DisplaySelection.h"
#include "engine/model/AppLanguage.h"
#include "engine/model/ModeSearch.h"

namespace veluna {

namespace {
// Shortcut hints in the platform's own form of the shortcut.
std::string shortcutText(const char* keys) {
    return QKeySequence(keys).toString(QKeySequence::NativeText).toStdString();
}

std::string displayIcon(const DisplayWindow::Panel& panel) {
    if (panel.builtIn) return "laptopcomputer";
    if (panel.isVirtual) return "macwindow";
    return "display";
}
} // namespace

std::string modeCommandID(const FavoriteMode& mode) {
    // A native 1920 × 1080 mode with 3840 × 2160 pixels and refreshHundredths 6000 becomes
    // "mode-native-1920x1080-3840x2160-6000". Leaving out one of the five numbers would let two
    // different modes share an id, and the second would be dropped from the list.
    if (const auto* s = mode.signature())
        return "mode-native-" + std::to_string(s->width) + "x" + std::to_string(s->height) + "-" +
               std::to_string(s->pixelWidth) + "x" + std::to_string(s->pixelHeight) + "-" +
               std::to_string(s->refreshHundredths);
    // A mode without a signature is taken to hold a rung, which is read without a test.
    const auto* r = mode.rung();
    return "mode-virtual-" + std::to_string(r->width) + "x" + std::to_string(r->height);
}

std::vector<QuickItem> quickActionCommands(DisplaySelection& model,
                                           std::function<void(const FavoriteMode&)> focusMode) {
    std::vector<QuickItem> items;
    std::set<std::string> ids;
    // The closures outlive this call, so they copy this pointer instead of referring to a local.
    // The model must therefore outlive the returned items.
    DisplaySelection* m = &model;
    auto add = [&](QuickItem item, std::function<void()> work) {
        // A duplicate identity (two equal modes listed twice) would give two rows one id.
        if (!ids.insert(item.id).second) return;
        // The palette closes before the work runs, so whatever the work opens or changes comes
        // after that.
        item.perform = [m, work = std::move(work)] {
            m->setPalette(false);
            work();
        };
        items.push_back(std::move(item));
    };

    static constexpr const char* terms[] = {"分辨率 缩放 refresh resolution", "对齐 布局 layout",
                                            "HDR ICC 旋转 色彩 预览", "纯色 坏点 灰阶 test",
                                            "亮度 模板 scenes brightness"};
    static constexpr const char* keys[] = {"Ctrl+1", "Ctrl+2", "Ctrl+3", "Ctrl+4", "Ctrl+5"};
    // The index is at once the ConsolePage value and the position in both tables, so a reordered
    // page needs its terms and shortcut moved with it.
    for (int i = 0; i < 5; ++i) {
        auto page = ConsolePage(i);
        add({"page-" + std::to_string(i),
             std::string(symbol(page)),
             L(rawValue(page)),
             shortcutText(keys[i]),
             L(terms[i]),
             {}},
            [m, page] { m->setPage(page); });
    }

    const auto lights = model.lights();
    // Each step gets an entry only if an adjustment can be made from the present lights and the
    // model can apply it. The scene is copied into the closure, so the levels are those worked out
    // when the list was built.
    for (int step : {-5, 5}) {
        auto scene = LightScene::adjustment(step, lights);
        if (!scene || !model.canApply(*scene)) continue;
        add({"light-" + std::to_string(step),
             step < 0 ? "sun.min" : "sun.max",
             L(step < 0 ? "降低亮度 5 个百分点" : "提高亮度 5 个百分点"),
             L("%@ 块屏幕", std::to_string(scene->targets.size())),
             L("brightness 调亮 调暗"),
             {}},
            [m, scene = *scene] { m->applyScene(scene, false); });
    }

    // The undo entry keeps its own copy of the scene and passes true to applyScene, where the
    // ordinary scene and brightness entries pass false.
    if (const auto& previous = model.previousScene(); previous && model.canApply(*previous))
        add({"undo", "arrow.uturn.backward", L("撤销上次亮度更改"), L("光线场景"), {}, {}},
            [m, scene = *previous] { m->applyScene(scene, true); });

    // An open confirmation or a single pending panel hides all the saved scenes, even those that
    // concern other displays.
    bool busy = model.confirmation().has_value();
    for (const auto& panel : model.panels())
        busy = busy || panel.pending;
    if (!busy)
        for (const auto& scene : model.scenes()) {
            // A scene is left out when no previous levels can be had for it from the present
            // lights, or when the lights already match it.
            if (!scene.previousLevels(lights) || scene.matches(lights)) continue;
            add({scene.id.toString(QUuid::WithoutBraces).toUpper().toStdString(),
                 "sun.horizon",
                 scene.name,
                 L("应用光线场景"),
                 {},
                 {}},
                [m, scene] { m->applyScene(scene, false); });
        }

    for (const auto& panel : model.panels()) {
        std::string uuid = panel.display.uuid;
        add({"screen-" + uuid, displayIcon(panel), displayTitle(panel), L("查看显示器"), {}, {}}, [m, uuid] {
            m->setSelectedID(uuid);
            m->setPage(ConsolePage::display);
        });
    }

    add({"menu-design",
         "menubar.rectangle",
         L("菜单栏外观"),
         L("图标与显示信息"),
         L("图标 刷新率 状态栏"),
         {}},
        [m] { m->openMenuEditor(); });
    add({"refresh", "arrow.clockwise", L("刷新显示器"), shortcutText("Ctrl+R"), {}, {}},
        [m] { m->send(WorkspaceAction{WorkspaceAction::Refresh{}}); });
    add({"settings", "gearshape", L("打开系统显示器设置"), "macOS", {}, {}},
        [m] { m->send(WorkspaceAction{WorkspaceAction::DisplaySettings{}}); });

    auto selected = model.selected();
    // Returning here loses nothing but the modes, since all other entries are already in the list.
    if (!selected || !selected->connected || selected->pending || selected->mirrored) return items;
    for (const auto& group : selected->resolutionGroups(false, true))
        for (const auto& choice : group.modes) {
            // The mode already in use is not offered, as choosing it would change nothing.
            if (selected->isCurrent(choice)) continue;
            bool favorite = selected->favorites.contains(choice.id);
            add({modeCommandID(choice.id),
                 favorite ? "star.fill" : "rectangle.dashed",
                 choice.size.label() + " · " + scalingText(choice.scaling) + " · " + rateLabel(choice.rate),
                 L("预选模式"),
                 favorite ? L("收藏 favorite") : std::string{},
                 {}},
                [m, focusMode, id = choice.id] {
                    // The page is switched before the mode is handed over. With an empty focusMode
                    // the entry still opens the page.
                    m->setPage(ConsolePage::display);
                    if (focusMode) focusMode(id);
                });
        }
    return items;
}

std::vector<QuickItem> paletteMatches(const std::vector<QuickItem>& items, std::string_view query) {
    if (query.empty()) return items;
    std::vector<QuickItem> found;
    for (const auto& item : items) {
        // The spaces keep the last word of one field from running into the first word of the next.
        std::string text = item.title + " " + item.detail + " " + item.terms;
        bool hit = item.id.starts_with("mode-") ? ModeSearch::matchesMode(text, query)
                                                : ModeSearch::matches(text, query);
        if (hit) found.push_back(item);
    }
    return found;
}

int steppedIndex(int index, int step, int count) {
    if (count <= 0) return index;
    // The remainder takes the sign of the dividend in C++, so count is added before the second
    // one. From index 0 with step -1 and count 5, -1 becomes 4, the last entry.
    return ((index + step) % count + count) % count;
}

} // namespace veluna
