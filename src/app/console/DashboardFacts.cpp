/*
 * Computes the dashboard's rows, metrics and texts as fresh values on each call, keeping no state
 * of its own. The sidebar functions read the shared model, the header and selection bar functions
 * read one panel plus a previewed or picked mode, and chooseDisplay is the one that writes to the
 * model. A choice found by selectionChoice has the form that selectionBarTexts takes.
 */
#include "app/console/DashboardFacts.h"

#include <QKeySequence>

#include "engine/model/AppLanguage.h"
#include "engine/model/ScalePreview.h"

namespace veluna {

std::vector<SidebarPageRow> sidebarPages(const DisplaySelection& model) {
    std::vector<SidebarPageRow> rows;
    // The limit and the cast rely on ConsolePage having five values numbered 0 to 4; a new page
    // needs a higher limit here.
    for (int i = 0; i < 5; ++i) {
        auto page = ConsolePage(i);
        // Qt maps "Ctrl" to the Command key on macOS, so the native text of "Ctrl+1" there is
        // "⌘1".
        QString hint = QKeySequence(QString("Ctrl+%1").arg(i + 1)).toString(QKeySequence::NativeText);
        rows.push_back(
            {page, L(rawValue(page)), std::string(symbol(page)), hint.toStdString(), model.page() == page});
    }
    return rows;
}

std::vector<SidebarDisplayRow> sidebarDisplays(const DisplaySelection& model) {
    std::vector<SidebarDisplayRow> rows;
    for (const auto& panel : model.panels()) {
        bool selected = panel.display.uuid == model.selectedID();
        rows.push_back({panel.display.uuid, displayTitle(panel), selected,
                        selected && model.page() != ConsolePage::scenes});
    }
    return rows;
}

std::optional<RenderingFacts> renderingFacts(const DisplaySelection& model) {
    auto shown = model.selected();
    if (!shown || !shown->mode || model.page() == ConsolePage::scenes) return std::nullopt;
    return RenderingFacts{Rung{shown->mode->pixelWidth, shown->mode->pixelHeight}.label(),
                          shown->renderScale(), shown->profile};
}

// The two setters notify separately when both values change, unless the caller wraps the call in
// publish().
void chooseDisplay(DisplaySelection& model, const std::string& uuid) {
    model.setSelectedID(uuid);
    if (model.page() == ConsolePage::scenes) model.setPage(ConsolePage::display);
}

std::optional<HeaderMetrics> headerMetrics(const DisplayWindow::Panel& panel,
                                           const std::optional<ModeChoice>& preview) {
    auto shown = preview ? preview : panel.currentMode();
    if (!shown) return std::nullopt;
    std::string scaling;
    // A preview decides first, then a current rung, and the mode's own pixels last: a mode 1920
    // wide drawn with 3840 pixels reads "Veluna", one with 1920 pixels reads as standard.
    if (preview)
        scaling = scalingText(preview->scaling);
    else if (panel.currentRung)
        scaling = L("虚拟 Veluna");
    else if (panel.mode && panel.mode->width < panel.mode->pixelWidth)
        scaling = "Veluna"; // the display term itself, in every language
    else
        scaling = L("标准");
    return HeaderMetrics{shown->size.label(), rateLabel(shown->rate), scaling};
}

std::optional<double> previewScale(const DisplayWindow::Panel& panel,
                                   const std::optional<ModeChoice>& preview) {
    if (!preview) return std::nullopt;
    // The lower bound of 1 keeps the division below defined. `current` starts at the same value,
    // so a panel with neither rung nor mode gives 1; a current width of 2560 previewed at 1280
    // gives 2.
    double previewed = std::max<double>(1, double(preview->size.width));
    double current = previewed;
    if (panel.currentRung)
        current = double(panel.currentRung->width);
    else if (panel.mode)
        current = double(panel.mode->width);
    return current / previewed;
}

std::optional<ModeChoice> selectionChoice(const DisplayWindow::Panel& panel,
                                          const std::optional<FavoriteMode>& picked) {
    if (!picked || !panel.connected || panel.mirrored) return std::nullopt;
    // The pick is looked up by ID among the modes offered now, so one that is no longer offered
    // yields nothing.
    for (const auto& group : panel.resolutionGroups(false, true))
        for (const auto& choice : group.modes)
            if (choice.id == *picked) {
                if (panel.isCurrent(choice)) return std::nullopt;
                return choice;
            }
    return std::nullopt;
}

SelectionBarTexts selectionBarTexts(const ModeChoice& choice, const DisplayWindow::Panel& panel) {
    SelectionBarTexts texts;
    texts.size = choice.size.label();
    texts.detail = choice.detail();
    // The area text is left out without a current mode, without a computed change and for a change
    // of 0. A gain gets its "+" here, while a loss brings its own minus sign from std::to_string.
    if (auto current = panel.currentMode())
        if (auto change = ScalePreview::areaChange(current->size, choice.size); change && *change != 0)
            texts.area = L("桌面面积 %@%@%", std::string(*change > 0 ? "+" : ""), std::to_string(*change));
    texts.hint =
        choice.scaling == ModeChoice::Scaling::virtualHiDPI ? L("将启用虚拟缩放") : L("15 秒内未确认将回退");
    return texts;
}

} // namespace veluna
