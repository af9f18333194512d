/*
 * Derives lists of rungs from a panel's pixel size and picks or tests single rungs against it. The
 * basic ladder comes from fixed fractions of the panel; the expanded one adds more fractions, and
 * the virtual one filters that by a floor, then adds the built-in, current and standard sizes.
 * Lists run widest first and front() is read as the largest rung, so each step has to keep that
 * order. A panel side below 1 yields an empty ladder, which the later steps pass on.
 */
#include "engine/model/Scaling.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace veluna::Scaling {

namespace {

constexpr std::size_t maxVirtualRungs = 24;
constexpr std::int64_t virtualFloor = 540;

bool sortedBefore(const Rung& a, const Rung& b) {
    return a.width != b.width ? a.width > b.width : a.height > b.height;
}

void sortLadder(std::vector<Rung>& rungs) {
    std::ranges::sort(rungs, sortedBefore);
}

bool contains(const std::vector<Rung>& rungs, const Rung& r) {
    return std::ranges::find(rungs, r) != rungs.end();
}

// No rung side exceeds 3072 points nor the panel's own side. Every side computed from it is at most
// 3072, so the conversions to integers below cannot overflow whatever the panel size.
double cap(double w, double h) {
    // Expects positive sides. 5120 × 2880 gives 0.6, so the top rung is 3072 × 1728; 1920 × 1080
    // gives 1.6, cut to 1.
    return std::min(3072.0 / std::max(w, h), 1.0);
}

} // namespace

std::vector<Rung> ladder(std::int64_t panelWidth, std::int64_t panelHeight) {
    if (panelWidth < 1 || panelHeight < 1) return {};
    const double w = double(panelWidth), h = double(panelHeight);
    const double c = cap(w, h);
    // Half the capped short side, held within 160 to 720. A panel with a short side under 160
    // therefore gets no rungs.
    const auto minShort =
        std::clamp<std::int64_t>(std::int64_t(std::trunc(c * std::min(w, h) * 0.5)), 160, 720);
    // Falling order yields a widest-first list without a sort. Large panels repeat a factor: with
    // c = 0.6 the first five all become 0.6, and the `contains` test below drops the repeats.
    const std::array factors = {
        c, std::min(c, 0.8), std::min(c, 0.75), std::min(c, 2.0 / 3.0), std::min(c, 0.625), std::min(c, 0.5)};
    std::vector<Rung> rungs;
    for (double t : factors) {
        // Truncating half sides keeps both sides even and rounds them down.
        const Rung r{2 * std::int64_t(std::trunc(t * w * 0.5)), 2 * std::int64_t(std::trunc(t * h * 0.5))};
        if (std::min(r.width, r.height) >= minShort && !contains(rungs, r)) rungs.push_back(r);
    }
    return rungs;
}

std::vector<Rung> expandedLadder(std::int64_t panelWidth, std::int64_t panelHeight) {
    auto rungs = ladder(panelWidth, panelHeight);
    if (rungs.empty()) return rungs;
    const Rung top = rungs.front();
    const std::int64_t topShort = std::min(top.width, top.height);
    const std::int64_t shortest = topShort >= 160 ? 160 : topShort;
    const double w = double(panelWidth), h = double(panelHeight);
    const double c = cap(w, h);
    // These scale the capped size, not the panel's own: for 3840 × 2160 c is 0.8, so 0.9375 gives
    // 0.75 and 2880 × 1620, which the basic ladder already holds.
    for (double factor : {0.9375, 0.875, 0.825, 0.775, 0.7125, 0.6875, 0.6, 0.5625, 0.525, 0.5}) {
        const double g = c * factor;
        // std::round rounds halves away from zero.
        const Rung r{2 * std::int64_t(std::round(g * w * 0.5)), 2 * std::int64_t(std::round(g * h * 0.5))};
        if (r.width <= top.width && r.height <= top.height && std::min(r.width, r.height) >= shortest &&
            !contains(rungs, r))
            rungs.push_back(r);
    }
    sortLadder(rungs);
    return rungs;
}

std::vector<Rung> including(const std::optional<Rung>& rung, std::vector<Rung> ladder) {
    // The empty test has to precede the front() calls below.
    if (!rung || ladder.empty() || contains(ladder, *rung)) return ladder;
    if (rung->width <= 0 || rung->height <= 0) return ladder;
    if (rung->width > ladder.front().width || rung->height > ladder.front().height) return ladder;
    // Relies on widest-first order: 2048 lands between 2560 and 1920. A rung as wide as an
    // existing one goes after it, whatever its height.
    auto at = std::ranges::find_if(ladder, [&](const Rung& r) { return r.width < rung->width; });
    ladder.insert(at, *rung);
    return ladder;
}

std::vector<Rung> ladder(std::int64_t panelWidth, std::int64_t panelHeight,
                         const std::optional<Rung>& adding) {
    return including(adding, ladder(panelWidth, panelHeight));
}

std::optional<Rung> defaultRung(std::span<const Rung> ladder, std::int64_t panelWidth) {
    if (ladder.empty()) return std::nullopt;
    // Two thirds of the panel width, 2560 for 3840. The sum is formed in doubles because doubling
    // the integer could overflow. On a tie the earlier rung stays.
    const double target = (double(panelWidth) + double(panelWidth)) / 3;
    const Rung* best = &ladder.front();
    for (const auto& r : ladder)
        if (std::abs(double(r.width) - target) < std::abs(double(best->width) - target)) best = &r;
    return *best;
}

bool isPixelExact(const Rung& rung, std::int64_t panelWidth, std::int64_t panelHeight) {
    if (panelWidth <= 0 || panelHeight <= 0) return false;
    // 2 × side would overflow for sides beyond half the integer range: compare in 128 bits.
    __extension__ using Wide = __int128;
    const Wide w = Wide(rung.width) * 2, h = Wide(rung.height) * 2;
    // Both sides must be the same whole multiple of the panel: on 3840 × 2160, 1920 × 1080 gives
    // 1, while 2560 × 1440 fails because 5120 leaves 1280.
    return w % panelWidth == 0 && h % panelHeight == 0 && w / panelWidth == h / panelHeight;
}

std::vector<Rung> virtualLadder(std::int64_t panelWidth, std::int64_t panelHeight,
                                const std::optional<Rung>& current, const std::optional<Rung>& builtin,
                                std::span<const Rung> standardSizes) {
    std::vector<Rung> rungs;
    for (const auto& r : expandedLadder(panelWidth, panelHeight))
        if (std::min(r.width, r.height) >= virtualFloor) rungs.push_back(r);
    if (rungs.empty()) return rungs;

    // A copy, because `fits` still needs it after the list has been moved and grown.
    const Rung top = rungs.front();
    // On a portrait panel the long side is the height.
    const std::int64_t smallestLong = std::max(rungs.back().width, rungs.back().height);
    auto fits = [&](const Rung& r) {
        return r.width >= virtualFloor && r.width <= top.width && r.height >= virtualFloor &&
               r.height <= top.height && std::max(r.width, r.height) >= smallestLong;
    };
    if (builtin && fits(*builtin)) rungs = including(builtin, std::move(rungs));
    if (current && fits(*current)) rungs = including(current, std::move(rungs));

    std::vector<Rung> extras;
    for (const auto& r : standardSizes)
        if (fits(r) && !contains(rungs, r) && !contains(extras, r)) extras.push_back(r);
    // Largest first, so that the cut below drops the smallest sizes.
    sortLadder(extras);
    // Only the standard sizes are cut to the limit. At most 16 expanded rungs and two inserted
    // ones leave room for at least six. The comparison keeps the unsigned subtraction from
    // wrapping.
    const std::size_t room = rungs.size() < maxVirtualRungs ? maxVirtualRungs - rungs.size() : 0;
    if (extras.size() > room) extras.resize(room);

    rungs.insert(rungs.end(), extras.begin(), extras.end());
    // The extras sit at the end and still have to be merged into the order.
    sortLadder(rungs);
    return rungs;
}

} // namespace veluna::Scaling
