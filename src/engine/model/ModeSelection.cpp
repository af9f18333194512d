/*
 * Picks modes and refresh rates out of lists the caller passes in and keeps no state between
 * calls. The single-mode choices walk the list once and replace the best so far only on a strict
 * improvement, so list order settles ties. The rate choices drop values outside (0, 1000] Hz, sort
 * the rest highest first and compare them with a tolerance instead of equality. Results are
 * copies, so none of them refers to the caller's list.
 */
#include "engine/model/ModeSelection.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace veluna::ModeSelection {

namespace {

// Also rejects 0, which a mode carries when the system reports no rate.
bool offered(double rate) {
    return rate > 0 && rate <= 1000;
} // false for NaN

// The fastest of the modes that pass `keep`; the first listed among equal rates.
template <class Keep> std::optional<ModeInfo> fastest(std::span<const ModeInfo> modes, Keep keep) {
    const ModeInfo* best = nullptr;
    for (const auto& m : modes)
        if (keep(m) && (!best || m.refreshRate > best->refreshRate)) best = &m;
    if (!best) return std::nullopt;
    return *best;
}

// `pixels` is exactly twice `points` (points > 0), without forming 2 × points.
bool isDouble(std::int64_t pixels, std::int64_t points) {
    // The evenness test is needed because the division truncates: 3841 / 2 is 1920 as well.
    return pixels % 2 == 0 && pixels / 2 == points;
}

// Pixel areas of real modes fit, but the sides come from the system unchecked: compare in 128 bits.
__extension__ using Area = __int128;
Area pixelArea(const ModeInfo& m) {
    return Area(m.pixelWidth) * m.pixelHeight;
}

} // namespace

// Not transitive: 60 matches 59.98 and 59.98 matches 59.96, yet 60 and 59.96 are 0.04 apart. NaN
// matches nothing.
bool sameRefresh(double a, double b) {
    return std::abs(a - b) < 0.025;
}

std::vector<double> fixedRates(std::span<const ModeInfo> in) {
    std::vector<double> rates;
    for (const auto& m : in)
        if (offered(m.refreshRate)) rates.push_back(m.refreshRate);
    std::ranges::sort(rates, std::greater<>());
    // Each rate is compared with the last kept one, not with its neighbour: 60, 59.98 and 59.96
    // give 60 and 59.96.
    std::vector<double> kept;
    for (double r : rates)
        if (kept.empty() || !sameRefresh(kept.back(), r)) kept.push_back(r);
    return kept;
}

double scalingRate(std::optional<double> current, std::span<const double> available) {
    std::vector<double> rates;
    for (double r : available)
        if (offered(r)) rates.push_back(r);
    if (rates.empty()) return 0;
    // Descending order makes the first match below the highest one, and front() the fallback when
    // `current` is absent or matches nothing.
    std::ranges::sort(rates, std::greater<>());
    if (current)
        for (double r : rates)
            if (sameRefresh(r, *current)) return r;
    return rates.front();
}

std::vector<ModeInfo> fastestModesByResolution(std::span<const ModeInfo> in) {
    std::vector<ModeInfo> kept;
    // Maps a point size to its position in `kept`. An index survives the reallocation in
    // push_back, a pointer would not. Sorting has to wait until the loop ends, since it breaks
    // these positions.
    std::map<std::pair<std::int64_t, std::int64_t>, std::size_t> slot;
    for (const auto& m : in) {
        auto [it, added] = slot.try_emplace({m.width, m.height}, kept.size());
        if (added) {
            kept.push_back(m);
            continue;
        }
        ModeInfo& old = kept[it->second];
        // Rates compare exactly here, without the tolerance, so 60 beats 59.98 whatever the
        // pixels. At equal rates a 3840-pixel-wide mode replaces a 1920 one.
        const bool better = m.refreshRate > old.refreshRate ||
                            (m.refreshRate == old.refreshRate &&
                             (m.pixelWidth > old.pixelWidth ||
                              (m.pixelWidth == old.pixelWidth && m.pixelHeight > old.pixelHeight)));
        if (better) old = m;
    }
    std::ranges::sort(kept, [](const ModeInfo& a, const ModeInfo& b) {
        return a.width != b.width ? a.width > b.width : a.height > b.height;
    });
    return kept;
}

std::optional<ModeInfo> hiDPIMode(const Rung& matching, std::span<const ModeInfo> in) {
    if (matching.width <= 0 || matching.height <= 0) return std::nullopt;
    return fastest(in, [&](const ModeInfo& m) {
        return m.isDesktopUsable && m.width == matching.width && m.height == matching.height &&
               isDouble(m.pixelWidth, matching.width) && isDouble(m.pixelHeight, matching.height);
    });
}

std::optional<ModeInfo> nativeMode(std::int64_t panelWidth, std::int64_t panelHeight,
                                   std::span<const ModeInfo> in) {
    return fastest(in, [&](const ModeInfo& m) {
        return !m.isVeluna() && m.pixelWidth == panelWidth && m.pixelHeight == panelHeight;
    });
}

std::vector<ModeInfo> panelTimings(std::int64_t width, std::int64_t height, std::span<const ModeInfo> in,
                                   const std::optional<ModeInfo>& current) {
    // Stricter than `offered`: rates between 0 and 1 Hz fail too.
    auto runnable = [](double r) { return r >= 1 && r <= 1000; };
    std::vector<ModeInfo> veluna, unscaled;
    for (const auto& m : in)
        if (m.isDesktopUsable && m.pixelWidth == width && m.pixelHeight == height && runnable(m.refreshRate))
            (m.isVeluna() ? veluna : unscaled).push_back(m);
    if (veluna.empty() && unscaled.empty()) {
        if (current && runnable(current->refreshRate)) return {*current};
        return {};
    }
    veluna.insert(veluna.end(), unscaled.begin(), unscaled.end());
    return veluna;
}

std::optional<ModeInfo> panelResolution(std::span<const ModeInfo> in) {
    const ModeInfo* best = nullptr;
    for (const auto& m : in) {
        // Has to come before the area test: two negative sides would multiply to a positive area.
        if (m.pixelWidth <= 0 || m.pixelHeight <= 0) continue;
        // A criterion counts only when the ones before it tie, so a native mode beats a larger
        // unflagged one.
        if (!best) {
            best = &m;
        } else if (m.isNative != best->isNative) {
            if (m.isNative) best = &m;
        } else if (m.isVeluna() != best->isVeluna()) {
            if (best->isVeluna()) best = &m;
        } else if (pixelArea(m) > pixelArea(*best)) {
            best = &m;
        }
    }
    if (!best) return std::nullopt;
    return *best;
}

} // namespace veluna::ModeSelection
