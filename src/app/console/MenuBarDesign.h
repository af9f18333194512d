#pragma once
// The status item's look: which mark it shows and which text beside it, kept in user defaults as
// JSON data under "menuBarDesign.v1".

#include <string>
#include <vector>

#include "app/console/DisplayWindow.h"
#include "app/console/RawValues.h"

namespace veluna {

class Defaults;

enum class MenuMark : unsigned char { wave, pixels, outline };

template <> struct RawValues<MenuMark> {
    static constexpr std::array<std::pair<MenuMark, std::string_view>, 3> table{{
        {MenuMark::wave, "wave"},
        {MenuMark::pixels, "pixels"},
        {MenuMark::outline, "outline"},
    }};
};

struct MenuBarDesign {
    enum class Detail : unsigned char { none, rate, size, count };

    MenuMark mark = MenuMark::wave;
    Detail detail = Detail::none;

    static constexpr const char* key = "menuBarDesign.v1";

    // The stored design; the default one (wave, no text) when nothing readable is stored.
    static MenuBarDesign load(const Defaults& defaults);
    void save(Defaults& defaults) const;

    // The text beside the mark for this design's detail, from the console's snapshots: empty for
    // `none`; an em dash where the main display or its mode is missing.
    std::string text(const std::vector<DisplayWindow::Panel>& panels) const;

    // The detail's name in the interface language.
    static std::string title(Detail detail);

    bool operator==(const MenuBarDesign&) const = default;
    static constexpr auto jsonFields() {
        using T = MenuBarDesign;
        return std::tuple{json::field("mark", &T::mark), json::field("detail", &T::detail)};
    }
};

// The main display of a snapshot: the first panel that is connected and main; none when there is none.
const DisplayWindow::Panel* mainPanel(const std::vector<DisplayWindow::Panel>& panels);

template <> struct RawValues<MenuBarDesign::Detail> {
    using D = MenuBarDesign::Detail;
    static constexpr std::array<std::pair<D, std::string_view>, 4> table{{
        {D::none, "none"},
        {D::rate, "rate"},
        {D::size, "size"},
        {D::count, "count"},
    }};
};

} // namespace veluna
