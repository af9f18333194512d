/*
 * Turns a display description into what the platform needs to create it, and into the text that
 * carries it to the helper child. The parent encodes with payload; the child decodes with
 * fromPayload, which checks the limits, and then takes descriptor for the creation and settings
 * for the modes.
 */
#include "engine/virtual/VirtualDisplaySpec.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Base64.h"
#include "engine/model/Displays.h"

namespace veluna {

// An empty list is refused, so an accepted spec has at least one mode, with each side from 1 to
// maxModeSide.
bool VirtualDisplaySpec::withinLimits() const {
    if (modes.empty() || modes.size() > maxModes) return false;
    for (const auto& m : modes)
        if (m.width < 1 || m.width > maxModeSide || m.height < 1 || m.height > maxModeSide) return false;
    return refresh >= 1 && refresh <= 1000; // false for NaN
}

// Modes are looks-like sizes and a HiDPI display draws two pixels per point. Width and height are
// maximised separately: 1920x1080 with 1600x1200 gives 3840x2400, which fits both though neither
// mode has that shape.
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

void VirtualDisplaySpec::setPrimaries(const platform::Primaries& p) {
    auto point = [](const platform::Chromaticity& c) { return Point{c.x, c.y}; };
    red = point(p.red);
    green = point(p.green);
    blue = point(p.blue);
    white = point(p.white);
}

platform::VirtualDisplayDescriptor VirtualDisplaySpec::descriptor() const {
    auto xy = [](const Point& p) { return platform::Chromaticity{p.x, p.y}; };
    platform::VirtualDisplayDescriptor d;
    d.name = name;
    d.vendorID = Displays::kVirtualVendor;
    d.productID = Displays::kVirtualModel;
    d.serialNumber = serial;
    d.sizeInMillimeters = {size.width, size.height};
    // Within the limits both are at most 2 x 3072; clamp so that a spec outside them cannot wrap.
    d.maxPixelsWide = std::uint32_t(std::clamp<std::int64_t>(maxPixelsWide(), 0, UINT32_MAX));
    d.maxPixelsHigh = std::uint32_t(std::clamp<std::int64_t>(maxPixelsHigh(), 0, UINT32_MAX));
    d.redPrimary = xy(red);
    d.greenPrimary = xy(green);
    d.bluePrimary = xy(blue);
    d.whitePoint = xy(white);
    return d;
}

// The modes keep their looks-like sizes, not doubled as in the descriptor, and share the spec's
// one refresh rate.
platform::VirtualDisplaySettings VirtualDisplaySpec::settings() const {
    platform::VirtualDisplaySettings s;
    s.hiDPI = 1;
    for (const auto& m : modes)
        s.modes.push_back({std::uint32_t(std::clamp<std::int64_t>(m.width, 0, UINT32_MAX)),
                           std::uint32_t(std::clamp<std::int64_t>(m.height, 0, UINT32_MAX)), refresh});
    return s;
}

// The limits are not tested here: a finite spec outside them still encodes and is refused by
// fromPayload.
std::optional<std::string> VirtualDisplaySpec::payload() const {
    // JSON has no form for a non-finite number: such a spec cannot be encoded.
    for (double v :
         {size.width, size.height, red.x, red.y, green.x, green.y, blue.x, blue.y, white.x, white.y, refresh})
        if (!std::isfinite(v)) return std::nullopt;
    // The helper reads the members in their declared order (the general codec's objects sort them).
    return base64::encode(toBytes(json::write(json::encodeOrdered(*this))));
}

// Each step relies on the one before, and the error names the first that failed. The text may come
// from a command line, so the limits are checked before a caller gets the spec.
std::expected<VirtualDisplaySpec, std::string> VirtualDisplaySpec::fromPayload(std::string_view payload) {
    auto bytes = base64::decode(payload);
    if (!bytes) return std::unexpected("not base64");
    auto spec = json::decodeData<VirtualDisplaySpec>(*bytes);
    if (!spec) return std::unexpected("not a display description: " + spec.error().describe());
    if (!spec->withinLimits()) return std::unexpected("modes or refresh rate outside the limits");
    return std::move(*spec);
}

} // namespace veluna
