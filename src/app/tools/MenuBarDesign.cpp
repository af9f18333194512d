/*
 * Stores the status item's design as JSON data under one defaults key, reads it back with the
 * default design as the fallback, and names the details for the interface.
 */
#include "app/tools/MenuBarDesign.h"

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
    // Each enumerator returns above; the empty title is left for a value outside them.
    return {};
}

} // namespace veluna
