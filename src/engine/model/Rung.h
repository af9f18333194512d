#pragma once
// A looks-like size in points; under virtual Veluna it is shown at twice its size in pixels.

#include <cstdint>
#include <string>

#include "engine/model/ModeSignature.h"

namespace veluna {

struct Rung {
    std::int64_t width = 0;
    std::int64_t height = 0;

    // "1920 × 1080" (U+00D7 between single spaces).
    std::string label() const { return std::to_string(width) + " \u00D7 " + std::to_string(height); }

    bool operator==(const Rung&) const = default;

    static constexpr auto jsonFields() {
        return std::tuple{json::field("width", &Rung::width), json::field("height", &Rung::height)};
    }
};

} // namespace veluna

template <> struct std::hash<veluna::Rung> {
    std::size_t operator()(const veluna::Rung& r) const noexcept {
        return veluna::hashCombine(std::hash<std::int64_t>{}(r.width), std::hash<std::int64_t>{}(r.height));
    }
};
