/*
 * Turns a side, a size and a reference frame into a placement, and realigns by running the same
 * constructor again, so a draft's offset is measured from its final frame.
 */
#include "engine/model/PlacementDraft.h"

#include <algorithm>

namespace veluna {

// `frame` must stay declared before `offset`, whose initialiser reads it.
PlacementDraft::PlacementDraft(DisplaySide side, Size size, const Rect& reference,
                               std::optional<std::int64_t> offset)
    : side(side), frame{side.origin(size, reference, offset), size},
      offset(side.offset(frame.origin, reference)) {}

bool PlacementDraft::overlaps(std::span<const Rect> frames) const {
    return std::ranges::any_of(frames, [&](const Rect& other) {
        // Zero when edges touch, negative when the frames are apart.
        const double w = std::min(frame.maxX(), other.maxX()) - std::max(frame.minX(), other.minX());
        const double h = std::min(frame.maxY(), other.maxY()) - std::max(frame.minY(), other.minY());
        return w > 0 && h > 0;
    });
}

PlacementDraft PlacementDraft::aligned(Alignment alignment, const Rect& beside) const {
    std::optional<std::int64_t> at;
    switch (alignment) {
    case Alignment::start:
        at = 0;
        break;
    // Left empty, so the constructor centres.
    case Alignment::center:
        break;
    case Alignment::end:
        // A 1280-wide frame beside a 1920-wide reference gets 640.
        at = side.offsetRunsAlongX() ? roundedPoints(beside.width() - frame.width())
                                     : roundedPoints(beside.height() - frame.height());
        break;
    }
    return PlacementDraft(side, frame.size, beside, at);
}

} // namespace veluna
