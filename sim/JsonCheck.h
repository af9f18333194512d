#pragma once
// Checks JSON text before it is built into a value: its syntax (with the line and column of a
// fault), how deeply it nests, and, for files a person writes, members that appear twice, NUL
// characters in texts and a leading byte-order mark. Building a value costs many times the text's
// size, and a parsed value keeps only the last of two equal members, so both are checked first.

#include <cstddef>
#include <expected>
#include <string_view>

#include "core/Json.h"

namespace veluna::sim {

struct JsonCheck {
    std::size_t maxDepth = json::kMaxDepth; // objects and arrays inside one another
    bool uniqueMembers = false;
    bool noNulCharacters = false;
    bool noByteOrderMark = false;

    // Passes, or the first fault with the path of the member at fault.
    std::expected<void, json::DecodeError> check(std::string_view text) const;
};

} // namespace veluna::sim
