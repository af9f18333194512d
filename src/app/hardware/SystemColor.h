#pragma once
// The system-wide colour toggles: Dark Mode, Night Shift and True Tone.

#include "app/console/RawValues.h"

namespace veluna {

enum class SystemColor : unsigned char { appearance, nightShift, trueTone };

template <> struct RawValues<SystemColor> {
    static constexpr std::array<std::pair<SystemColor, std::string_view>, 3> table{{
        {SystemColor::appearance, "appearance"},
        {SystemColor::nightShift, "nightShift"},
        {SystemColor::trueTone, "trueTone"},
    }};
};

} // namespace veluna
