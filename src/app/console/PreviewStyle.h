#pragma once
// How a live preview of one display is shown: filling the screen of another display (by its ID), in
// a floating window, or in a floating window in grayscale.

#include <cstdint>
#include <variant>

namespace veluna {

struct PreviewStyle {
    struct FullScreen {
        std::uint32_t destination = 0;
        bool operator==(const FullScreen&) const = default;
    };
    struct Floating {
        bool operator==(const Floating&) const = default;
    };
    struct Grayscale {
        bool operator==(const Grayscale&) const = default;
    };
    std::variant<FullScreen, Floating, Grayscale> value;

    static PreviewStyle fullScreen(std::uint32_t destination) { return {FullScreen{destination}}; }
    static PreviewStyle floating() { return {Floating{}}; }
    static PreviewStyle grayscale() { return {Grayscale{}}; }
    // Only the grayscale style drops colour.
    bool isGrayscale() const { return std::holds_alternative<Grayscale>(value); }
    bool operator==(const PreviewStyle&) const = default;
};

} // namespace veluna
