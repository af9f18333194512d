#pragma once
// The vocabulary of relative placement: a display left of, right of, above or below a reference.

#include <array>
#include <optional>
#include <string_view>

#include "core/Json.h"

namespace veluna {

class DisplaySide {
public:
    enum Value : unsigned char { left, right, above, below };

    constexpr DisplaySide(Value v) : value_(v) {}
    constexpr Value value() const { return value_; }
    constexpr operator Value() const { return value_; }

    static constexpr std::array<DisplaySide, 4> allCases() { return {left, right, above, below}; }
    // The stored form: "left", "right", "above", "below".
    constexpr std::string_view rawValue() const {
        constexpr std::array<std::string_view, 4> names = {"left", "right", "above", "below"};
        return names[value_];
    }
    static constexpr std::optional<DisplaySide> fromRawValue(std::string_view raw) {
        for (auto side : allCases())
            if (side.rawValue() == raw) return side;
        return std::nullopt;
    }

private:
    Value value_;
};

} // namespace veluna

namespace veluna::json {
// A side is written as its bare raw text; any other text is a decoding error.
template <> struct Codec<DisplaySide> {
    static Json encode(DisplaySide side) { return std::string(side.rawValue()); }
    static Decoded<DisplaySide> decode(const Json& j, const std::string& path, const Options&) {
        if (!j.is_string()) return fail(path, "expected a string");
        auto side = DisplaySide::fromRawValue(j.get<std::string>());
        if (!side) return fail(path, "not a display side");
        return *side;
    }
};
} // namespace veluna::json
