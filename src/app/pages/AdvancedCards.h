#pragma once
// What the Color & Hardware page shows for one display, as values: each setting appears only when
// the display offers it (HDR, rotation, a contrast reading with a maximum, a mute reading the page
// understands, the colour profile), the screen tools, and the diagnostics card's metrics and rows.
// The intents each control sends are here too.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/console/DisplayAction.h"
#include "app/console/DisplayWindow.h"

namespace veluna {

struct AdvancedCards {
    static constexpr std::array<std::int32_t, 4> rotations{0, 90, 180, 270};

    bool usable = false; // connected and not busy: card 1 and the removal take input
    // Card 1, colour and hardware.
    std::optional<bool> hdr;
    std::optional<std::int32_t> rotation;
    std::optional<double> contrast;     // the level, current ÷ maximum, at most 1
    std::optional<bool> muted;          // a mute reading of 1 (muted) or 2 (not muted)
    std::optional<std::string> profile; // none: the note on supported controls instead
    bool profileMenu = false;
    // Card 2, screen tools.
    bool stopPreview = false;                         // a preview runs: the stop button instead of the menu
    std::vector<DisplayWindow::Reference> fullScreen; // the menu's full-screen section
    bool remove = false;
    // Card 3, diagnostics.
    struct Metrics {
        std::string looksLike, rendered, scale;
        bool operator==(const Metrics&) const = default;
    };
    std::optional<Metrics> metrics; // none without a current mode
    std::string brightnessControl;
    std::optional<std::string> ddc; // none for a built-in or virtual display
    std::string diagnostics;

    static AdvancedCards of(const DisplayWindow::Panel& panel, bool preview);

    static DisplayAction hdrAction(bool on) { return {DisplayAction::Hdr{on}}; }
    static DisplayAction rotationAction(std::int32_t degrees) { return {DisplayAction::Rotation{degrees}}; }
    static DisplayAction contrastAction(double level, bool final) {
        return {DisplayAction::Level{LevelKind::contrast, level, final}};
    }
    // The monitor's values: 1 mutes, 2 unmutes.
    static DisplayAction muteAction(bool on) {
        return {DisplayAction::Monitor{MonitorControl::mute, std::uint16_t(on ? 1 : 2)}};
    }
    static DisplayAction fullScreenAction(const DisplayWindow::Reference& reference) {
        return {DisplayAction::Preview{PreviewStyle::fullScreen(reference.id)}};
    }
};

} // namespace veluna
