#include "engine/model/ScalePreview.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace veluna::ScalePreview {

std::vector<Rung> sizes(std::span<const Rung> candidates, const Rung& current) {
    if (current.width < 1 || current.height < 1) return {};
    const double aspect = double(current.width) / double(current.height);
    std::vector<Rung> kept;
    auto consider = [&](const Rung& r) {
        if (r.width <= 0 || r.height <= 0 || std::ranges::find(kept, r) != kept.end()) return;
        if (std::abs(double(r.width) / double(r.height) / aspect - 1) < 0.04) kept.push_back(r);
    };
    consider(current);
    for (const auto& r : candidates)
        consider(r);
    std::ranges::sort(kept, [](const Rung& a, const Rung& b) {
        return a.width != b.width ? a.width < b.width : a.height < b.height;
    });

    const std::size_t n = kept.size();
    if (n <= 5) return kept;

    // k × (n − 1) / 4 rounded half up, in integers: the first, the last and three spread between.
    std::array<std::size_t, 5> positions{};
    for (std::size_t k = 0; k < 5; ++k)
        positions[k] = (k * (n - 1) + 2) / 4;
    const auto i = std::size_t(std::ranges::find(kept, current) - kept.begin());
    if (std::ranges::find(positions, i) == positions.end()) {
        // The inner position nearest to the current size gives way to it; the lower one on a tie.
        auto distance = [&](std::size_t p) { return p > i ? p - i : i - p; };
        std::size_t nearest = 1;
        for (std::size_t k = 2; k <= 3; ++k)
            if (distance(positions[k]) < distance(positions[nearest])) nearest = k;
        positions[nearest] = i;
        std::ranges::sort(positions);
    }
    std::vector<Rung> out;
    for (auto p : positions)
        out.push_back(kept[p]);
    return out;
}

std::optional<std::int64_t> areaChange(const Rung& from, const Rung& to) {
    if (from.width <= 0 || from.height <= 0 || to.width <= 0 || to.height <= 0) return std::nullopt;
    const double change = std::round(
        (double(to.width) / double(from.width) * double(to.height) / double(from.height) - 1) * 100);
    // 2^63 is exact in a double; anything from there up does not fit.
    constexpr double limit = 9223372036854775808.0;
    if (!(change >= -limit && change < limit)) return std::nullopt;
    return std::int64_t(change);
}

} // namespace veluna::ScalePreview
