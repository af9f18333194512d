#pragma once
// The console's five pages in their fixed order. A page's raw value is its Simplified-Chinese
// title, which is also the lookup key of the title in the interface language.

#include "app/console/RawValues.h"

namespace veluna {

enum class ConsolePage : unsigned char { display, arrangement, advanced, check, scenes };

template <> struct RawValues<ConsolePage> {
    using P = ConsolePage;
    static constexpr std::array<std::pair<P, std::string_view>, 5> table{{
        {P::display, "显示模式"},
        {P::arrangement, "屏幕排列"},
        {P::advanced, "色彩与硬件"},
        {P::check, "屏幕检测"},
        {P::scenes, "光线场景"},
    }};
};

// The system symbol shown beside the page's title.
constexpr std::string_view symbol(ConsolePage page) {
    constexpr std::array<std::string_view, 5> symbols = {"display", "rectangle.3.group",
                                                         "slider.horizontal.3", "viewfinder", "sun.horizon"};
    return symbols[static_cast<std::size_t>(page)];
}
// The page's number in the page menu: its tag, and ⌘ with tag + 1 as its shortcut.
constexpr int menuTag(ConsolePage page) {
    return static_cast<int>(page);
}

} // namespace veluna
