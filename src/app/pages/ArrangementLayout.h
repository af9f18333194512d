#pragma once
// The arrangement preview's geometry (every display shrunk by one common factor and centred) and
// the popover's quick placement row (four sides and two nudges), as values.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/console/DisplaySelection.h"
#include "engine/model/DisplaySide.h"

namespace veluna {

struct PreviewLayout {
    Rect bounds; // the union of the tile frames
    double scale = 0;

    // The tiles of `tiles` in a preview of `width` × `height` points.
    static PreviewLayout of(const std::vector<ArrangementTile>& tiles, double width, double height);
    // The drawn rectangle of a tile, in preview coordinates (top-left origin).
    Rect tileRect(const Rect& frame, double width, double height) const;
};

// What a tile of w × h points shows.
struct TileContent {
    bool icon = false;
    bool size = false;
    bool title = false;
    static TileContent of(double w, double h);
};
// The width of the main display's mark on a tile w points wide.
double mainMarkWidth(double w);

struct CompactPlacement {
    struct SideButton {
        DisplaySide side;
        std::int64_t offset = 0; // centred along the shared edge
        bool current = false;
    };
    struct Nudge {
        DisplaySide along;
        std::int64_t step = 0;
        std::optional<std::int64_t> offset; // none: the button is disabled
    };
    DisplaySide current = DisplaySide::right;
    std::vector<SideButton> sides;
    std::array<Nudge, 2> nudges{Nudge{DisplaySide::above, -32, {}}, Nudge{DisplaySide::below, 32, {}}};

    static CompactPlacement of(const Rect& frame, const Rect& reference);
};

} // namespace veluna
