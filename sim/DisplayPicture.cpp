/*
 * Paints a scene in software into a 32-bit BGRA buffer, from back to front: wallpaper, windows in
 * the scene's order, then the menu bar if the display is the main one. Nothing is blended; a later
 * shape overwrites an earlier one, so the order of the calls is the stacking order. The drawing
 * functions work in points with y growing downwards, and `Canvas` alone scales, rounds and clips
 * to pixels.
 */
#include "sim/DisplayPicture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>

namespace veluna::sim {

namespace {

struct Colour {
    std::uint8_t r = 0, g = 0, b = 0;
};

constexpr Colour kWallpaperFrom{0x3A, 0x5F, 0xA8}; // the desk's wallpaper, top left to bottom right
constexpr Colour kWallpaperTo{0x7A, 0x45, 0x9E};
constexpr Colour kMenuBar{0xEE, 0xEF, 0xF3};
constexpr Colour kMenuText{0x3A, 0x3D, 0x45};
constexpr Colour kBorder{0x8E, 0x90, 0x98};
constexpr Colour kTitleBar{0xE2, 0xE3, 0xE7};
constexpr Colour kBody{0xFA, 0xFA, 0xFB};
constexpr Colour kInk{0x1E, 0x22, 0x2B};
constexpr Colour kAccent{0x1F, 0x7A, 0xE6};
constexpr Colour kFaint{0xD4, 0xD6, 0xDC};
constexpr std::array<Colour, 3> kWindowButtons{{{0xFF, 0x5F, 0x57}, {0xFE, 0xBC, 0x2E}, {0x28, 0xC8, 0x40}}};
constexpr double kMenuBarHeight = 24; // points
constexpr double kTitleBarHeight = 22;

// Points in, pixels out: every shape is clipped to the picture.
class Canvas {
public:
    // `out` must already hold width × height × 4 bytes: shapes are clipped to its width and
    // height, not to the size of `bytes`.
    Canvas(platform::PixelBuffer& out, double sx, double sy) : out_(out), sx_(sx), sy_(sy) {}

    void fill(double x, double y, double w, double h, Colour c) {
        // The edges are rounded, not the size, so shapes that meet in points also meet in pixels.
        // At scale 1.5, x from 1 to 2 gives pixel edges 2 and 3, and x from 2 to 3 gives 3 and 5.
        // A shape wholly outside has both edges clamped to the same value and draws nothing.
        const auto x0 = clampX(x * sx_), x1 = clampX((x + w) * sx_);
        const auto y0 = clampY(y * sy_), y1 = clampY((y + h) * sy_);
        for (std::int64_t row = y0; row < y1; ++row) {
            std::uint8_t* p = out_.bytes.data() + (row * out_.width + x0) * 4;
            for (std::int64_t col = x0; col < x1; ++col, p += 4)
                put(p, c);
        }
    }

    void disc(double cx, double cy, double radius, Colour c) {
        // The smaller scale sets the radius, so a disc stays round when the picture is stretched.
        const double px = cx * sx_, py = cy * sy_, r = radius * std::min(sx_, sy_);
        const auto y0 = clampY(py - r), y1 = clampY(py + r + 1);
        for (std::int64_t row = y0; row < y1; ++row) {
            const double dy = double(row) + 0.5 - py;
            // Rows are measured at their centres; this test also keeps the square root from a
            // negative argument. With centre (17, 11) and radius 6 at scale 1, row 5 has dy = -5.5
            // and half = 2.4, which fills columns 15 to 18.
            if (dy * dy > r * r) continue;
            const double half = std::sqrt(r * r - dy * dy);
            const auto x0 = clampX(px - half), x1 = clampX(px + half);
            std::uint8_t* p = out_.bytes.data() + (row * out_.width + x0) * 4;
            for (std::int64_t col = x0; col < x1; ++col, p += 4)
                put(p, c);
        }
    }

    // The wallpaper: a gradient along the diagonal, as the desk fills a pane (in 16.16 fixed
    // point: a frame of two million pixels is drawn many times a second).
    void wallpaper() {
        const double w = double(out_.width), h = double(out_.height);
        // A pixel's place on the diagonal is (x·w + y·h) / (w² + h²), taken at its centre, with
        // 65536 for 1. In a 4 × 3 picture the first pixel gets 3.5 / 25 = 0.14, or t = 9175.
        const double norm = 65536.0 / std::max(1.0, w * w + h * h);
        const auto step = std::int64_t(std::llround(w * norm));
        std::uint8_t* p = out_.bytes.data();
        for (std::int64_t row = 0; row < out_.height; ++row) {
            // Each row starts from an exact value, so the rounding error of `step` builds up over
            // one row only. It can still carry t past the end, hence the clamp.
            std::int64_t t = std::llround((double(row) + 0.5) * h * norm + 0.5 * double(step));
            for (std::int64_t col = 0; col < out_.width; ++col, p += 4, t += step) {
                const std::int64_t f = std::clamp<std::int64_t>(t, 0, 65536);
                // Adding 32768 rounds to the nearest step. Halfway, at f = 32768, red rises from
                // 0x3A by 32 to 0x5A, while green has a negative difference and falls from 0x5F by
                // 13 to 0x52.
                p[0] = std::uint8_t(kWallpaperFrom.b +
                                    (((kWallpaperTo.b - kWallpaperFrom.b) * f + 32768) >> 16));
                p[1] = std::uint8_t(kWallpaperFrom.g +
                                    (((kWallpaperTo.g - kWallpaperFrom.g) * f + 32768) >> 16));
                p[2] = std::uint8_t(kWallpaperFrom.r +
                                    (((kWallpaperTo.r - kWallpaperFrom.r) * f + 32768) >> 16));
                p[3] = 0xFF;
            }
        }
    }

private:
    static void put(std::uint8_t* p, Colour c) {
        p[0] = c.b;
        p[1] = c.g;
        p[2] = c.r;
        p[3] = 0xFF;
    }
    std::int64_t clampX(double v) const { return std::clamp<std::int64_t>(std::llround(v), 0, out_.width); }
    std::int64_t clampY(double v) const { return std::clamp<std::int64_t>(std::llround(v), 0, out_.height); }

    platform::PixelBuffer& out_;
    double sx_, sy_;
};

// One seven-segment digit in the box at (x, y) of w × h points.
void digit(Canvas& canvas, double x, double y, double w, double h, int value, Colour c) {
    // Segments a b c d e f g, as bits 0...6.
    static constexpr std::array<std::uint8_t, 10> kSegments{0x3F, 0x06, 0x5B, 0x4F, 0x66,
                                                            0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    const std::uint8_t on = kSegments[std::size_t(value % 10)];
    // The upright segments each take half the height and meet in the middle, where g is centred.
    // An 8 × 12 digit has strokes 1.44 points thick.
    const double t = std::max(1.0, w * 0.18), half = h / 2;
    if (on & 0x01) canvas.fill(x, y, w, t, c);                   // a
    if (on & 0x02) canvas.fill(x + w - t, y, t, half, c);        // b
    if (on & 0x04) canvas.fill(x + w - t, y + half, t, half, c); // c
    if (on & 0x08) canvas.fill(x, y + h - t, w, t, c);           // d
    if (on & 0x10) canvas.fill(x, y + half, t, half, c);         // e
    if (on & 0x20) canvas.fill(x, y, t, half, c);                // f
    if (on & 0x40) canvas.fill(x, y + half - t / 2, w, t, c);    // g
}

// The time as HH:MM:SS across the body, and a bar that grows with the seconds under it.
void clockFace(Canvas& canvas, const platform::Rect& body, const std::tm& time) {
    constexpr double kDigitAspect = 0.55, kGap = 0.25, kColon = 0.4;
    // The width of the whole row for a height of 1, about 4.7: six digits, seven gaps and two
    // colons. A body of 300 × 200 points is limited by its width: 300 · 0.86 / 4.7 gives digits
    // about 55 high, not 100.
    const double perHeight = 6 * kDigitAspect + 7 * kDigitAspect * kGap + 2 * kDigitAspect * kColon;
    const double h = std::min(body.height * 0.5, body.width * 0.86 / perHeight);
    const double w = h * kDigitAspect, gap = w * kGap, colon = w * kColon;
    double x = body.x + (body.width - h * perHeight) / 2 + gap;
    const double y = body.y + (body.height - h) / 2 - h * 0.1;
    const int values[3] = {time.tm_hour, time.tm_min, time.tm_sec};
    for (int part = 0; part < 3; ++part) {
        digit(canvas, x, y, w, h, values[part] / 10, kInk);
        x += w + gap;
        digit(canvas, x, y, w, h, values[part] % 10, kInk);
        x += w + gap;
        if (part < 2) {
            const double dot = std::max(1.0, w * 0.18);
            canvas.fill(x + (colon - dot) / 2, y + h * 0.28, dot, dot, kInk);
            canvas.fill(x + (colon - dot) / 2, y + h * 0.68, dot, dot, kInk);
            x += colon + gap;
        }
    }
    const double barY = y + h + h * 0.18, barH = std::max(1.0, h * 0.08), barW = body.width * 0.7;
    const double barX = body.x + (body.width - barW) / 2;
    canvas.fill(barX, barY, barW, barH, kFaint);
    // Counts the current second as begun: 1/60 of the bar at second 0, all of it at 59.
    canvas.fill(barX, barY, barW * (time.tm_sec + 1) / 60.0, barH, kAccent);
}

void window(Canvas& canvas, const world::SceneWindow& w, const std::tm& time) {
    const auto& f = w.frame;
    // Painted first and one point larger on each side; what follows covers the middle and leaves
    // the rim as the border.
    canvas.fill(f.x - 1, f.y - 1, f.width + 2, f.height + 2, kBorder);
    canvas.fill(f.x, f.y, f.width, std::min(kTitleBarHeight, f.height), kTitleBar);
    for (std::size_t i = 0; i < kWindowButtons.size(); ++i)
        canvas.disc(f.x + 13 + 20 * double(i), f.y + kTitleBarHeight / 2, 6, kWindowButtons[i]);
    if (f.height <= kTitleBarHeight) return;
    const platform::Rect body{f.x, f.y + kTitleBarHeight, f.width, f.height - kTitleBarHeight};
    canvas.fill(body.x, body.y, body.width, body.height, kBody);
    if (w.kind == "clock") return clockFace(canvas, body, time);
    // A plain window: lines of a document.
    for (double line = body.y + 18; line + 8 < body.y + body.height - 12; line += 20)
        canvas.fill(body.x + 18, line, std::max(0.0, body.width - 36) * (line == body.y + 18 ? 0.5 : 0.9), 8,
                    kFaint);
}

} // namespace

void drawDisplayPicture(const world::DisplayScene& scene, std::chrono::system_clock::time_point now,
                        platform::PixelBuffer& out) {
    out.pixelFormat = platform::kPixelFormat32BGRA;
    out.bytes.assign(std::size_t(std::max<std::int64_t>(0, out.width * out.height * 4)), 0);
    if (out.width <= 0 || out.height <= 0) return;
    // The axes scale separately, so a picture of another shape is stretched, not letterboxed.
    Canvas canvas(out, double(out.width) / std::max(1.0, scene.width),
                  double(out.height) / std::max(1.0, scene.height));
    canvas.wallpaper();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm time{};
    // Converted once per picture, so every clock in it shows the same second.
    localtime_r(&seconds, &time);
    for (const auto& w : scene.windows)
        window(canvas, w, time);
    // Drawn after the windows, so that it covers one that reaches under it.
    if (scene.main) {
        canvas.fill(0, 0, scene.width, kMenuBarHeight, kMenuBar);
        // The menus' places, and the menu bar's clock at its trailing end.
        for (int i = 0; i < 4; ++i)
            canvas.fill(44 + 58.0 * i, 8, i == 0 ? 40 : 34, 8, kMenuText);
        canvas.disc(20, kMenuBarHeight / 2, 6, kMenuText);
        // Hours, then minutes, with 5 extra points between the pairs and no colon. At 14:37 the
        // digits 1, 4, 3, 7 start 64, 51, 33 and 20 points from the right edge.
        for (int i = 0; i < 4; ++i)
            digit(canvas, scene.width - 64 + 13.0 * i + (i >= 2 ? 5 : 0), 6, 8, 12,
                  i < 2 ? (time.tm_hour / (i == 0 ? 10 : 1)) % 10 : (time.tm_min / (i == 2 ? 10 : 1)) % 10,
                  kMenuText);
    }
}

} // namespace veluna::sim
