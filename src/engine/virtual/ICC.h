#pragma once
// The red, green, blue and white chromaticities of an ICC profile, for a virtual display's
// description. The bytes come from outside: every offset and size is checked before it is used.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "veluna/platform/VirtualDisplays.h"

namespace veluna::ICC {

// Profiles larger than this are not parsed.
inline constexpr std::size_t maxProfileBytes = 16 * 1024 * 1024;

// The primaries and white point, adapted back through the profile's chromatic adaptation when it
// has one; none for anything that is not a well-formed RGB colourant set.
std::optional<platform::Primaries> primaries(std::span<const std::uint8_t> fromICC);

// A well-framed profile (header, signature, tag table inside the file) of the RGB colour space.
bool isRGBProfile(std::span<const std::uint8_t> bytes);
// The profile's description text; none without one.
std::optional<std::string> description(std::span<const std::uint8_t> bytes);

// The big-endian unsigned 32-bit number at `offset`; none when it does not fit.
std::optional<std::uint32_t> uint32(std::span<const std::uint8_t> bytes, std::uint64_t offset);

} // namespace veluna::ICC
