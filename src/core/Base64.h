#pragma once
// Standard base64 (RFC 4648 alphabet, "=" padding, no line breaks), decoded strictly: any character
// outside the alphabet, a missing or misplaced "=", or a length that is not a multiple of four fails.

#include <optional>
#include <string>
#include <string_view>

#include "veluna/platform/Defaults.h"

namespace veluna::base64 {

std::string encode(const Bytes& data);
std::optional<Bytes> decode(std::string_view text);

} // namespace veluna::base64
