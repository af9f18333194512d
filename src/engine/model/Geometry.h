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
    bool operator==(const Rect&) const = default;

    double minX() const { return origin.x; }
    double minY() const { return origin.y; }
    double maxX() const { return origin.x + size.width; }
    double maxY() const { return origin.y + size.height; }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    double width() const { return size.width; }
    double height() const { return size.height; }
};

} // namespace veluna

namespace veluna::json {
// A size is written as a two-element array, width then height: [597.7,336.2].
template <> struct Codec<Size> {
    static Json encode(const Size& s) { return Json::array({s.width, s.height}); }
    static Decoded<Size> decode(const Json& j, const std::string& path, const Options& o) {
        if (!j.is_array() || j.size() != 2) return fail(path, "expected an array of two numbers");
        auto w = Codec<double>::decode(j[0], path + "[0]", o);
        if (!w) return std::unexpected(w.error());
        auto h = Codec<double>::decode(j[1], path + "[1]", o);
        if (!h) return std::unexpected(h.error());
        return Size{*w, *h};
    }
};
} // namespace veluna::json
