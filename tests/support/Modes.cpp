/*
 * Searches the display's full mode list for the ID; a display that yields no list is treated as
 * having no modes.
 */
#include "support/Modes.h"

#include <stdexcept>

namespace veluna::test {

platform::DisplayMode modeWithID(const platform::DisplayServices& s, platform::DisplayID d, std::int32_t io) {
    auto modes = s.allModes(d).value_or(std::vector<platform::DisplayMode>{});
    for (const auto& m : modes)
        if (m.ioDisplayModeID == io) return m;
    throw std::runtime_error("no such mode");
}

} // namespace veluna::test
