#pragma once
// The sizes and the area change shown by the dashboard's visual scale preview.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/model/Rung.h"

namespace veluna::ScalePreview {

// Up to five sizes of the current aspect ratio (within 4 %), smallest first, spread evenly over
// the candidates and always holding `current`; empty when `current` has a side under 1.
std::vector<Rung> sizes(std::span<const Rung> candidates, const Rung& current);

// The change of screen area from one size to the other in whole percent (positive: more area);
// nothing when a side is not positive or the result is beyond the integer range.
std::optional<std::int64_t> areaChange(const Rung& from, const Rung& to);

} // namespace veluna::ScalePreview
