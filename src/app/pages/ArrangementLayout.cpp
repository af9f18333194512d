/*
 * Fits the tile frames of an arrangement into a preview box, decides what a tile has room to show,
 * and offers the places one display can take beside another. PreviewLayout::of fixes the union and
 * the single scale; tileRect then needs the same width and height, because it centres the union in
 * them.
 */
#include "app/pages/ArrangementLayout.h"

#include <algorithm>

namespace veluna {

PreviewLayout PreviewLayout::of(const std::vector<ArrangementTile>& tiles, double width, double height) {
    PreviewLayout layout;
    // The first tile seeds the extremes. Starting from the zeros would stretch the union to the
    // origin when every tile lies away from it.
    bool first = true;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (const auto& tile : tiles) {
        const Rect& f = tile.frame;
        if (first) {
            minX = f.minX(), minY = f.minY(), maxX = f.maxX(), maxY = f.maxY();
            first = false;
            continue;
        }
        minX = std::min(minX, f.minX());
        minY = std::min(minY, f.minY());
        maxX = std::max(maxX, f.maxX());
        maxY = std::max(maxY, f.maxY());
    }
    layout.bounds = Rect{{minX, minY}, {maxX - minX, maxY - minY}};
    // The tighter axis wins: a 3840 × 1080 union in 420 × 300 gives min(384 / 3840, 270 / 1080) =
    // 0.1. A box smaller than the margins gives 0, and the divisor is at least 1 for an empty
    // union.
    layout.scale = std::max(0.0, std::min((width - 36) / std::max(layout.bounds.width(), 1.0),
                                          (height - 30) / std::max(layout.bounds.height(), 1.0)));
    return layout;
}

Rect PreviewLayout::tileRect(const Rect& frame, double width, double height) const {
    // The 5 points taken off leave a gap between touching displays; the floor of 12 keeps a tiny
    // tile visible, still on its true centre.
    double w = std::max(scale * frame.width() - 5, 12.0);
    double h = std::max(scale * frame.height() - 5, 12.0);
    double cx = width / 2 + scale * (frame.midX() - bounds.midX());
    double cy = height / 2 + scale * (frame.midY() - bounds.midY());
    return Rect{{cx - w / 2, cy - h / 2}, {w, h}};
}

TileContent TileContent::of(double w, double h) {
    TileContent content;
    content.title = h >= 32 && w >= 48;
    // Where no title fits, the icon stands in for it: 40 × 30 shows the icon alone, 60 × 40 the
    // title alone.
    content.icon = h >= 56 || (h >= 24 && !content.title);
    content.size = h > 90 && w > 104;
    return content;
}

double mainMarkWidth(double w) {
    return std::min(0.55 * w, 45.0);
}

CompactPlacement CompactPlacement::of(const Rect& frame, const Rect& reference) {
    CompactPlacement placement;
    placement.current = DisplaySide(frame, reference);
    for (auto side : DisplaySide::allCases()) {
        Point origin = side.origin(frame.size, reference, std::nullopt);
        placement.sides.push_back({side, side.offset(origin, reference), side == placement.current});
    }
    // Nudges slide along the shared edge, so a display beside the reference moves up and down, one
    // above or below it left and right.
    bool vertical = !placement.current.offsetRunsAlongX();
    placement.nudges = {Nudge{vertical ? DisplaySide::above : DisplaySide::left, -32, std::nullopt},
                        Nudge{vertical ? DisplaySide::below : DisplaySide::right, 32, std::nullopt}};
    for (auto& nudge : placement.nudges)
        nudge.offset = placement.current.nudgedOffset(frame, reference, nudge.step);
    return placement;
}

} // namespace veluna
