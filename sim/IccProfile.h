#pragma once
// The factory colour profile of a simulated display: a small ICC v4 RGB display profile made from
// the display's primaries and white point (description, wtpt, rXYZ/gXYZ/bXYZ, a 2.2 gamma curve).

#include <string>

#include "veluna/platform/DisplayTypes.h"
#include "veluna/platform/VirtualDisplays.h"

namespace veluna::sim {

// True when the chromaticity is one (x >= 0, y > 0, x + y <= 1) that a profile's XYZ numbers can
// hold: x / y and (1 - x - y) / y below 32768.
bool chromaticityFits(const platform::Chromaticity& c);

Bytes makeDisplayProfile(const std::string& description, const platform::Primaries& primaries);

} // namespace veluna::sim
