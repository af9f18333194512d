#pragma once
// A display's saved origin in global display coordinates (points).

#include <cstdint>

#include "core/Json.h"

namespace veluna {

struct DisplayOrigin {
    std::int64_t x = 0;
    std::int64_t y = 0;
    bool operator==(const DisplayOrigin&) const = default;
    static constexpr auto jsonFields() {
        return std::tuple{json::field("x", &DisplayOrigin::x), json::field("y", &DisplayOrigin::y)};
    }
};

} // namespace veluna
