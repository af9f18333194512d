#pragma once
// The status item's look: which mark it shows and which text beside it, kept in user defaults as
// JSON data under "menuBarDesign.v1".

#include <string>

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

    // The detail's name in the interface language.
    static std::string title(Detail detail);

    bool operator==(const MenuBarDesign&) const = default;
    static constexpr auto jsonFields() {
        using T = MenuBarDesign;
        return std::tuple{json::field("mark", &T::mark), json::field("detail", &T::detail)};
    }
};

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
