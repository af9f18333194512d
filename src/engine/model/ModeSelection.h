#pragma once
// Pure rules that choose among the modes of one display or among refresh rates.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/model/ModeInfo.h"
#include "engine/model/Rung.h"

namespace veluna::ModeSelection {

// Two refresh rates count as the same when they are less than 0.025 Hz apart.
bool sameRefresh(double a, double b);

// The distinct refresh rates in (0, 1000] Hz, highest first; a rate within 0.025 Hz of the last
// kept one is dropped.
std::vector<double> fixedRates(std::span<const ModeInfo> in);

// The rate to keep when the size changes: the highest available rate that is the same as
// `current`, else the highest available rate, else 0.
double scalingRate(std::optional<double> current, std::span<const double> available);

// One mode per point size (fastest, then most pixels), largest sizes first.
std::vector<ModeInfo> fastestModesByResolution(std::span<const ModeInfo> in);

// The desktop-usable mode that shows `matching` at exactly twice its size in pixels, fastest first.
std::optional<ModeInfo> hiDPIMode(const Rung& matching, std::span<const ModeInfo> in);

// The fastest unscaled mode at the panel's own pixel size.
std::optional<ModeInfo> nativeMode(std::int64_t panelWidth, std::int64_t panelHeight,
                                   std::span<const ModeInfo> in);

// The desktop-usable modes at exactly this pixel size with a rate in [1, 1000] Hz, Veluna modes
// first; without any, the current mode alone when its rate is in range.
std::vector<ModeInfo> panelTimings(std::int64_t width, std::int64_t height, std::span<const ModeInfo> in,
                                   const std::optional<ModeInfo>& current);

// The mode that tells the panel's pixel size: native before unflagged, unscaled before Veluna,
// then the largest pixel area; ties keep the earlier mode.
std::optional<ModeInfo> panelResolution(std::span<const ModeInfo> in);

} // namespace veluna::ModeSelection
