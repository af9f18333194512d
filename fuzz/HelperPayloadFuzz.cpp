// The helper child's payload as its command line brings it: the base64 text of a virtual display's
// description. Each input is tried as the payload itself and, base64-encoded, as the JSON inside
// one, so that the description's decoding is explored as well as the base64 layer.
#include <cstddef>
#include <cstdint>

#include "core/Base64.h"
#include "engine/virtual/VirtualDisplaySpec.h"
#include "fuzz/FuzzCheck.h"

using namespace veluna;
using fuzz::require;

namespace {

void checkPayload(std::string_view payload) {
    if (auto bytes = base64::decode(payload)) {
        auto again = base64::decode(base64::encode(*bytes));
        require(again && *again == *bytes, "base64 round trip");
    }
    auto spec = VirtualDisplaySpec::fromPayload(payload);
    if (!spec) return;

    // Nothing outside the limits reaches the system.
    require(!spec->modes.empty() && spec->modes.size() <= VirtualDisplaySpec::maxModes, "mode count");
    for (const auto& m : spec->modes)
        require(m.width >= 1 && m.width <= VirtualDisplaySpec::maxModeSide && m.height >= 1 &&
                    m.height <= VirtualDisplaySpec::maxModeSide,
                "mode size");
    require(spec->refresh >= 1 && spec->refresh <= 1000, "refresh rate");

    auto text = spec->payload();
    require(text.has_value(), "a decoded spec encodes");
    auto again = VirtualDisplaySpec::fromPayload(*text);
    require(again && *again == *spec, "payload round trip");

    // What the child hands the system.
    auto descriptor = spec->descriptor();
    require(
        descriptor.maxPixelsWide >= 2 && descriptor.maxPixelsWide <= 2 * VirtualDisplaySpec::maxModeSide &&
            descriptor.maxPixelsHigh >= 2 && descriptor.maxPixelsHigh <= 2 * VirtualDisplaySpec::maxModeSide,
        "pixel maximum");
    auto settings = spec->settings();
    require(settings.modes.size() == spec->modes.size(), "one setting per mode");
    for (std::size_t i = 0; i < settings.modes.size(); ++i)
        require(settings.modes[i].width == std::uint32_t(spec->modes[i].width) &&
                    settings.modes[i].height == std::uint32_t(spec->modes[i].height) &&
                    settings.modes[i].refreshRate == spec->refresh,
                "settings follow the modes");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    checkPayload(std::string_view(reinterpret_cast<const char*>(data), size));
    checkPayload(base64::encode(Bytes(data, data + size)));
    return 0;
}
