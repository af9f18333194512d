/*
 * Converts between absolute frames and a side plus an offset measured along the shared edge. The
 * constructor picks the side from two frames, origin turns side and offset into a position, and
 * offset reads that position back. nudgedOffset chains the last two, so a move obeys the same
 * clamp as a fresh placement.
 */
#include "engine/model/DisplaySide.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace veluna {

std::int64_t roundedPoints(double value) {
    if (std::isnan(value)) return 0;
    constexpr double limit = 9223372036854775808.0; // 2^63, exact in a double
    const double r = std::round(value);
    // The int64 maximum is not exact in a double and would become 2^63, so 2^63 itself must
    // already saturate. The lower bound, -2^63, is exact and fits, hence the strict comparison
    // there.
    if (r >= limit) return std::numeric_limits<std::int64_t>::max();
    if (r < -limit) return std::numeric_limits<std::int64_t>::min();
    return std::int64_t(r);
}

DisplaySide::DisplaySide(const Rect& frame, const Rect& relativeTo) : value_(left) {
    const double dx =
        (frame.midX() - relativeTo.midX()) / std::max((frame.width() + relativeTo.width()) * 0.5, 1.0);
    const double dy =
        (frame.midY() - relativeTo.midY()) / std::max((frame.height() + relativeTo.height()) * 0.5, 1.0);
    if (std::abs(dy) <= std::abs(dx))
        value_ = dx < 0 ? left : right;
    else
        value_ = dy < 0 ? above : below;
}

Point DisplaySide::origin(Size size, const Rect& beside, std::optional<std::int64_t> offset) const {
    const bool alongX = offsetRunsAlongX();
    const double start = alongX ? beside.minX() : beside.minY();
    const double length = alongX ? beside.width() : beside.height();
    const double moving = alongX ? size.width : size.height;

    double position = 0;
    if (!offset) {
        position = std::round(start + (length - moving) * 0.5);
    } else {
        // With start 0, length 1000 and moving 800, shared is 24 and the range runs from -776 to
        // 976, so an offset of 2000 ends at 976.
        const double shared = std::min({24.0, length, moving});
        const double lower = start - moving + shared;
        const double upper = start + length - shared;
        position = std::min(upper, std::max(lower, start + double(*offset)));
    }

    double across = 0;
    switch (value_) {
    case left:
        across = beside.minX() - size.width;
        break;
    case right:
        across = beside.maxX();
        break;
    case above:
        across = beside.minY() - size.height;
        break;
    case below:
        across = beside.maxY();
        break;
    }
    return alongX ? Point{position, across} : Point{across, position};
}

std::int64_t DisplaySide::offset(Point of, const Rect& beside) const {
    return roundedPoints(offsetRunsAlongX() ? of.x - beside.minX() : of.y - beside.minY());
}

std::optional<std::int64_t> DisplaySide::nudgedOffset(const Rect& frame, const Rect& beside,
                                                      std::int64_t by) const {
    const std::int64_t current = offset(frame.origin, beside);
    // Placing the frame again from its own offset must reproduce its origin exactly; a gap, an
    // overlap or a fractional offset fails here.
    if (origin(frame.size, beside, current) != frame.origin) return std::nullopt;
    std::int64_t target = 0;
    if (__builtin_add_overflow(current, by, &target))
        target = by > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    const Point moved = origin(frame.size, beside, target);
    if (moved == frame.origin) return std::nullopt;
    // Reports the offset reached after clamping, not the one requested.
    return offset(moved, beside);
}

} // namespace veluna
