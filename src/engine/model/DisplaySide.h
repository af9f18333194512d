#pragma once
// The vocabulary of relative placement: a display left of, right of, above or below a reference,
// and the arithmetic that turns a side, a size, a reference frame and an offset into an origin and back.
// Coordinates are global display points: top-left origin, y grows downward.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/Json.h"
#include "engine/model/Geometry.h"

namespace veluna {

class DisplaySide {
public:
    enum Value : unsigned char { left, right, above, below };

    constexpr DisplaySide(Value v) : value_(v) {}
    // The side of `relativeTo` on which `frame` lies, by the offset of the centres measured in
    // half the summed sizes; horizontal wins ties.
    DisplaySide(const Rect& frame, const Rect& relativeTo);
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

    constexpr DisplaySide opposite() const {
        constexpr std::array<Value, 4> opposites = {right, left, below, above};
        return opposites[value_];
    }
    // Above and below share a horizontal edge, so their offsets run along x; left and right along y.
    constexpr bool offsetRunsAlongX() const { return value_ == above || value_ == below; }

    // Where a display of `size` goes on this side of `beside`: centred without an offset, else at the
    // offset from the reference's start, clamped so that at least 24 points of edge (or the whole
    // shorter edge) stay shared.
    Point origin(Size size, const Rect& beside, std::optional<std::int64_t> offset) const;
    // The position of `of` along the shared edge, from the reference's start, in whole points.
    std::int64_t offset(Point of, const Rect& beside) const;
    // The offset after moving a display at `frame` by `by` points along the edge; nothing when it is
    // not placed on this side of `beside` or the clamp stops it.
    std::optional<std::int64_t> nudgedOffset(const Rect& frame, const Rect& beside, std::int64_t by) const;

private:
    Value value_;
};

// The nearest whole number of points, halves away from zero; saturates at the 64-bit range and
// reads a NaN as 0, so hostile coordinates never reach an overflowing conversion.
std::int64_t roundedPoints(double value);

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
