/*
 * Supplies the value types that placement code computes with, and their compact JSON form. A
 * rectangle stores only origin and size; its edges and centre are derived on each call and so
 * cannot disagree with them.
 */
#pragma once
// Plain geometry in global display coordinates (top-left origin, y grows downwards).

#include "core/Json.h"

namespace veluna {

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    Point origin;
    Size size;
    // Doubles are compared exactly, without tolerance, so positions a fraction of a point apart
    // are unequal.
    bool operator==(const Rect&) const = default;

    double minX() const { return origin.x; }
    double minY() const { return origin.y; }
    // The far edge is where a neighbour begins: x 100 and width 200 give 300, which is the minX of
    // a rectangle touching on the right.
    double maxX() const { return origin.x + size.width; }
    double maxY() const { return origin.y + size.height; }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    double width() const { return size.width; }
    double height() const { return size.height; }
};

} // namespace veluna

namespace veluna::json {
// Points and sizes are written as two-element arrays: [x, y] and [width, height], e.g. [597.7,336.2].
template <class T, double T::*First, double T::*Second> struct PairCodec {
    static Json encode(const T& v) {
        return Json::array({Codec<double>::encode(v.*First), Codec<double>::encode(v.*Second)});
    }
    static Decoded<T> decode(const Json& j, const std::string& path, const Options& o) {
        // The length check must precede the indexing of elements 0 and 1.
        if (!j.is_array() || j.size() != 2) return fail(path, "expected an array of two numbers");
        auto a = Codec<double>::decode(j[0], path + "[0]", o);
        if (!a) return std::unexpected(a.error());
        auto b = Codec<double>::decode(j[1], path + "[1]", o);
        if (!b) return std::unexpected(b.error());
        T out;
        out.*First = *a;
        out.*Second = *b;
        return out;
    }
};
// The order of the member pointers fixes the order in the array; swapping them would misread
// stored values.
template <> struct Codec<Point> : PairCodec<Point, &Point::x, &Point::y> {};
template <> struct Codec<Size> : PairCodec<Size, &Size::width, &Size::height> {};
} // namespace veluna::json
