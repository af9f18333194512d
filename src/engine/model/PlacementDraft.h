#pragma once
// A proposed placement of one display beside a reference display, as the arrangement editor shows
// and edits it before it is applied.

#include <cstdint>
#include <optional>
#include <span>

#include "engine/model/DisplaySide.h"
#include "engine/model/Geometry.h"

namespace veluna {

struct PlacementDraft {
    enum class Alignment { start, center, end };

    DisplaySide side;
    Rect frame;              // where the display would be
    std::int64_t offset = 0; // along the shared edge, as `DisplaySide::offset` measures `frame`

    // Placed by `side.origin(...)`; a requested offset is stored as clamped, no offset as the
    // centring one.
    PlacementDraft(DisplaySide side, Size size, const Rect& reference, std::optional<std::int64_t> offset);

    // True when the frame shares a non-empty area with one of `frames`; touching edges do not count.
    bool overlaps(std::span<const Rect> frames) const;

    // The same side and size, flush with the start or end of the reference's edge, or centred.
    PlacementDraft aligned(Alignment alignment, const Rect& beside) const;

    bool operator==(const PlacementDraft& other) const {
        return side == other.side && frame == other.frame && offset == other.offset;
    }
};

} // namespace veluna
