#pragma once
// The ladders of looks-like sizes offered for a panel, from its pixel size in its current orientation.
// "Sorted" ladders run by width, largest first, then by height, largest first.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/model/Rung.h"

namespace veluna::Scaling {

// Up to six rungs, largest first: fixed fractions of the panel, no side above 3072 points.
std::vector<Rung> ladder(std::int64_t panelWidth, std::int64_t panelHeight);

// The base ladder with up to ten in-between rungs, sorted.
std::vector<Rung> expandedLadder(std::int64_t panelWidth, std::int64_t panelHeight);

// `ladder` with `rung` inserted by width, or unchanged when the rung is absent, already listed,
// not positive, or wider or taller than the first rung.
std::vector<Rung> including(const std::optional<Rung>& rung, std::vector<Rung> ladder);

// The base ladder including `adding`.
std::vector<Rung> ladder(std::int64_t panelWidth, std::int64_t panelHeight,
                         const std::optional<Rung>& adding);

// The rung whose width is nearest to two thirds of the panel width; the earliest wins ties.
std::optional<Rung> defaultRung(std::span<const Rung> ladder, std::int64_t panelWidth);

// Twice the rung is the same whole multiple of the panel on both sides.
bool isPixelExact(const Rung& rung, std::int64_t panelWidth, std::int64_t panelHeight);

// The sizes a virtual Veluna display offers: the expanded ladder without rungs under 540 points,
// the built-in and current sizes when they fit, then standard sizes that fit; at most 24, sorted.
std::vector<Rung> virtualLadder(std::int64_t panelWidth, std::int64_t panelHeight,
                                const std::optional<Rung>& current, const std::optional<Rung>& builtin,
                                std::span<const Rung> standardSizes);

} // namespace veluna::Scaling
