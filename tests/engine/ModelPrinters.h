/*
 * Lets GoogleTest print model records as short text instead of raw bytes. It finds PrintTo by
 * argument-dependent lookup, so the overloads must stay in the records' own namespace.
 */
#pragma once
// Readable test failure messages for the model's records.

#include <ostream>

#include "engine/model/DisplayOrigin.h"
#include "engine/model/Geometry.h"
#include "engine/model/ModeInfo.h"
#include "engine/model/Rung.h"

namespace veluna {

inline void PrintTo(const Rung& r, std::ostream* os) {
    *os << r.width << "x" << r.height;
}
// Points come first and pixels in parentheses. The two flags are not printed, so modes differing
// only there look alike.
inline void PrintTo(const ModeInfo& m, std::ostream* os) {
    *os << "#" << m.index << " " << m.width << "x" << m.height << " (" << m.pixelWidth << "x" << m.pixelHeight
        << ") @" << m.refreshRate;
}
inline void PrintTo(const Point& p, std::ostream* os) {
    *os << "(" << p.x << ", " << p.y << ")";
}
inline void PrintTo(const Rect& r, std::ostream* os) {
    *os << "(" << r.origin.x << ", " << r.origin.y << ", " << r.size.width << ", " << r.size.height << ")";
}
inline void PrintTo(const DisplayOrigin& o, std::ostream* os) {
    *os << "(" << o.x << ", " << o.y << ")";
}

} // namespace veluna
