#include "engine/virtual/VirtualDisplaySpec.h"

#include <algorithm>
#include <cmath>

#include "core/Base64.h"

namespace veluna {

bool VirtualDisplaySpec::withinLimits() const {
    if (modes.empty() || modes.size() > maxModes) return false;
    for (const auto& m : modes)
        if (m.width < 1 || m.width > maxModeSide || m.height < 1 || m.height > maxModeSide) return false;
    return refresh >= 1 && refresh <= 1000; // false for NaN
}

std::int64_t VirtualDisplaySpec::maxPixelsWide() const {
    std::int64_t w = 0;
    for (const auto& m : modes)
        w = std::max(w, m.width);
    return 2 * w;
}

std::int64_t VirtualDisplaySpec::maxPixelsHigh() const {
    std::int64_t h = 0;
    for (const auto& m : modes)
        h = std::max(h, m.height);
    return 2 * h;
}

std::optional<std::string> VirtualDisplaySpec::payload() const {
    // JSON has no form for a non-finite number: such a spec cannot be encoded.
    for (double v :
         {size.width, size.height, red.x, red.y, green.x, green.y, blue.x, blue.y, white.x, white.y, refresh})
        if (!std::isfinite(v)) return std::nullopt;
    return base64::encode(json::encodeData(*this));
}

std::optional<VirtualDisplaySpec> VirtualDisplaySpec::fromPayload(std::string_view payload) {
    auto bytes = base64::decode(payload);
    if (!bytes) return std::nullopt;
    auto spec = json::decodeData<VirtualDisplaySpec>(*bytes);
    if (!spec || !spec->withinLimits()) return std::nullopt;
    return *spec;
}

} // namespace veluna
