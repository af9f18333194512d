#pragma once
// The default world with an HDR output format on the 2560 × 1440 monitor, which then offers every
// control the Color & Hardware page has: HDR, rotation, contrast, mute and a colour profile.

#include "sim/WorldFile.h"

namespace veluna::test {

inline sim::WorldDescription worldWithHDR() {
    auto world = sim::defaultWorld();
    for (auto& display : world.displays)
        if (display.id == 2)
            display.outputFormats->push_back(
                {.bitDepth = 10, .range = 1, .transferFunction = 16, .pixelEncoding = 0});
    return world;
}

} // namespace veluna::test
