#pragma once
// The brightness of panels whose brightness the system controls itself, such as the built-in one
// (the private display-services library; absent, there is no such brightness).

#include <cstdint>
#include <expected>

#include "veluna/platform/DisplayTypes.h"

namespace veluna::platform {

class PanelBrightness {
public:
    virtual ~PanelBrightness() = default;
    // The level the system reports (meant to lie in 0...1), or the call's non-zero status.
    virtual std::expected<float, std::int32_t> getBrightness(DisplayID display) const = 0;
    // 0 = accepted.
    virtual std::int32_t setBrightness(DisplayID display, float level) = 0;
};

} // namespace veluna::platform
