#pragma once
// The stored identity of a native display mode.

#include <cmath>
#include <cstdint>
#include <functional>

#include "core/Json.h"
#include "veluna/platform/DisplayTypes.h"

namespace veluna {

// A refresh rate in hundredths of a hertz; 0 for rates that are not a number, negative, infinite
// or above 1000 Hz. Halves round away from zero.
inline std::int64_t refreshHundredths(double rate) {
    if (!(rate >= 0) || rate > 1000) return 0; // also catches NaN and +inf
    return std::llround(rate * 100);
}

struct ModeSignature {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t pixelWidth = 0;
    std::int64_t pixelHeight = 0;
    std::int64_t refreshHundredths = 0;

    static ModeSignature make(std::int64_t width, std::int64_t height, std::int64_t pixelWidth,
                              std::int64_t pixelHeight, double refreshRate) {
        return {width, height, pixelWidth, pixelHeight, veluna::refreshHundredths(refreshRate)};
    }

    // The identity of a display mode as the system reports it.
    static ModeSignature from(const platform::DisplayMode& mode) {
        return make(mode.width, mode.height, mode.pixelWidth, mode.pixelHeight, mode.refreshRate);
    }

    bool operator==(const ModeSignature&) const = default;

    static constexpr auto jsonFields() {
        using T = ModeSignature;
        return std::tuple{json::field("width", &T::width), json::field("height", &T::height),
                          json::field("pixelWidth", &T::pixelWidth),
                          json::field("pixelHeight", &T::pixelHeight),
                          json::field("refreshHundredths", &T::refreshHundredths)};
    }
};

inline std::size_t hashCombine(std::size_t seed, std::size_t v) {
    return seed ^ (v + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

} // namespace veluna

template <> struct std::hash<veluna::ModeSignature> {
    std::size_t operator()(const veluna::ModeSignature& s) const noexcept {
        std::size_t h = 0;
        for (auto v : {s.width, s.height, s.pixelWidth, s.pixelHeight, s.refreshHundredths})
            h = veluna::hashCombine(h, std::hash<std::int64_t>{}(v));
        return h;
    }
};
