#pragma once
// How long the texts the display system keeps for its clients may be. Whatever a client sends is
// kept and served to every other client, so nothing it names may grow without bound.

#include <cstddef>
#include <map>
#include <optional>
#include <string>

namespace veluna::sim {

// A display's name, in UTF-8 bytes; a longer one is cut at the last whole character that fits.
inline constexpr std::size_t kMaxNameBytes = 255;
// A file path, as the Mac's PATH_MAX counts it (with its terminating NUL).
inline constexpr std::size_t kMaxPathBytes = 1024;

std::string boundedName(std::string name);

// True when every profile ID is a name within kMaxNameBytes and every path fits kMaxPathBytes;
// otherwise the system refuses the whole change.
bool customProfilesFit(const std::map<std::string, std::optional<std::string>>& profiles);

} // namespace veluna::sim
