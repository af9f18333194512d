#pragma once

#include <cstdint>

#include "veluna/platform/DisplayServices.h"

namespace veluna::test {

// The display's mode with this IO display mode ID; throws std::runtime_error when it has none.
platform::DisplayMode modeWithID(const platform::DisplayServices& s, platform::DisplayID d, std::int32_t io);

} // namespace veluna::test
