/*
 * Stores the menu-bar design as JSON and computes the text beside the mark. text works only from
 * the panels it is given: rate and size read the one mainPanel finds, while count goes through the
 * whole list.
 */
#include "app/console/MenuBarDesign.h"

#include <QLocale>

#include "app/console/NumberFormat.h"
#include "engine/model/AppLanguage.h"
#include "veluna/platform/Defaults.h"

namespace veluna {

MenuBarDesign MenuBarDesign::load(const Defaults& defaults) {
    auto data = defaults.data(key);
    if (!data) return {};
    auto design = json::decodeData<MenuBarDesign>(*data);
    return design ? *design : MenuBarDesign{};
}

void MenuBarDesign::save(Defaults& defaults) const {
    defaults.set(key, json::encodeData(*this));
}

// The result points into the caller's vector, so it holds only while that vector lives and is not
// resized.
const DisplayWindow::Panel* mainPanel(const std::vector<DisplayWindow::Panel>& panels) {
    for (const auto& panel : panels)
        if (panel.connected && panel.main) return &panel;
    return nullptr;
}

std::string MenuBarDesign::text(const std::vector<DisplayWindow::Panel>& panels) const {
    static constexpr const char* dash = "\u2014";
    const DisplayWindow::Panel* main = mainPanel(panels);
    switch (detail) {
    case Detail::none:
        return {};
    case Detail::rate:
        if (!main || !main->mode) return dash;
        // A mode that reports 0 Hz or less has no rate to print, which differs from the dash for
        // no mode at all.
        if (main->mode->refreshRate <= 0) return L("自动");
        return formatDecimal(main->mode->refreshRate, 2, QLocale::system()) + " Hz";
    case Detail::size:
        if (!main) return dash;
        // The rung is tried before the mode, so a panel with a rung shows its label even when the
        // mode is missing.
        if (main->currentRung) return main->currentRung->label();
        if (!main->mode) return dash;
        return std::to_string(main->mode->width) + " \u00D7 " + std::to_string(main->mode->height);
    case Detail::count: {
        std::size_t connected = 0;
        for (const auto& panel : panels)
            connected += panel.connected ? 1 : 0;
        return std::to_string(connected);
    }
    }
    return {};
}

std::string MenuBarDesign::title(Detail detail) {
    switch (detail) {
    case Detail::none:
        return L("仅图标");
    case Detail::rate:
        return L("主屏刷新率");
    case Detail::size:
        return L("主屏界面尺寸");
    case Detail::count:
        return L("已连接屏幕数");
    }
    return {};
}

} // namespace veluna
