#pragma once
// The full-screen test patterns, in the order the test steps through them. Each raw value is the
// text key of the pattern's visible name.

#include "app/console/RawValues.h"

namespace veluna {

enum class CheckPattern : unsigned char { white, black, red, green, blue, gray, steps, gradient, grid };

template <> struct RawValues<CheckPattern> {
    using P = CheckPattern;
    static constexpr std::array<std::pair<P, std::string_view>, 9> table{{
        {P::white, "白色"},
        {P::black, "黑色"},
        {P::red, "红色"},
        {P::green, "绿色"},
        {P::blue, "蓝色"},
        {P::gray, "中性灰"},
        {P::steps, "灰阶"},
        {P::gradient, "渐变"},
        {P::grid, "网格"},
    }};
};

} // namespace veluna
