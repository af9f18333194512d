#pragma once
// Reading a custom colour profile that a client names by path, as the system does: only a regular
// file (never a pipe or a device, which could block the reader or never end), opened without
// waiting, at most 16 MiB, and only when it holds an ICC profile.

#include <expected>
#include <string>

#include "veluna/platform/Defaults.h"

namespace veluna::sim {

inline constexpr std::size_t kMaxProfileBytes = 16u << 20;

// The profile's bytes, or why the file is refused.
std::expected<Bytes, std::string> readProfileFile(const std::string& path);

// True when `data` starts with an ICC profile header whose declared size fits the data and holds
// its tag table.
bool looksLikeICCProfile(const Bytes& data);

} // namespace veluna::sim
