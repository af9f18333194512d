#include "engine/model/Arrangement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace veluna::Arrangement {

namespace {

// A positive whole number of points as plain decimal digits; nothing otherwise. Printed from the
// double itself, so sizes beyond the integer range are never narrowed.
std::optional<std::string> wholeSide(double v) {
    if (!std::isfinite(v) || v <= 0 || v != std::trunc(v)) return std::nullopt;
    char digits[400]; // the largest finite double has 309 digits
    const int n = std::snprintf(digits, sizeof digits, "%.0f", v);
    return std::string(digits, std::size_t(n));
}

std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& p : parts) {
        if (!out.empty()) out += ',';
        out += p;
    }
    return out;
}

} // namespace

std::string topologyKey(const std::set<std::string>& uuids) {
    // std::string orders bytes as unsigned, which is code-point order for UTF-8.
    return joined({uuids.begin(), uuids.end()});
}

std::optional<std::string> rememberedKey(const std::map<std::string, Rect>& frames) {
    if (frames.size() < 2) return std::nullopt;
    std::vector<std::string> entries;
    for (const auto& [uuid, frame] : frames) {
        auto w = wholeSide(frame.width()), h = wholeSide(frame.height());
        if (!w || !h) return std::nullopt;
        entries.push_back(uuid + ":" + *w + "x" + *h);
    }
    std::ranges::sort(entries);
    return joined(entries);
}

Origins restoreMoves(const Origins& current, const Origins& saved) {
    if (current.size() < 2) return {};
    const bool sameDisplays =
        std::ranges::equal(current, saved, {}, &Origins::value_type::first, &Origins::value_type::first);
    if (!sameDisplays) return {};
    // An arrangement without a display at the global origin cannot be the layout the system had.
    const bool anchored = std::ranges::any_of(saved, [](const auto& e) {
        return e.second == DisplayOrigin{0, 0};
    });
    if (!anchored) return {};
    Origins moves;
    for (const auto& [uuid, origin] : saved)
        if (current.at(uuid) != origin) moves.emplace(uuid, origin);
    return moves;
}

std::optional<Origins> snapshot(const Origins& of, const std::set<std::string>& excluding) {
    Origins kept;
    for (const auto& entry : of)
        if (!excluding.contains(entry.first)) kept.insert(entry);
    if (kept.size() < 2) return std::nullopt;
    return kept;
}

} // namespace veluna::Arrangement
