/*
 * Reads and changes one display's HDR state and rotation directly in the display table, with no
 * state of its own. The active output format is an index into the display's formats, and HDR is
 * derived from it on each query. Changes put their events into the caller's batch; an HDR switch
 * also records the old index in the undo ledger, while a rotation is handed to the table, which
 * rearranges the neighbours.
 */
#include "sim/world/DisplayPanel.h"

#include <algorithm>

namespace veluna::sim::world::DisplayPanel {

using namespace platform;

namespace {

bool isHDR(const OutputFormat& f) {
    return f.transferFunction != 0;
}

bool canRotate(const Display& d) {
    // A display without a current mode cannot rotate, as the permission belongs to the mode.
    const DisplayMode* mode = DisplayTable::current(d);
    return mode && !d.fixedOrientation.contains(mode->ioDisplayModeID);
}

} // namespace

std::optional<PanelState> of(const DisplayTable& desk, DisplayID id) {
    const Display* d = desk.online(id);
    if (!d) return std::nullopt;
    // The index is -1 when there is no active format, so the sign is tested before the cast to an
    // unsigned type.
    bool active = d->activeFormat >= 0 && std::size_t(d->activeFormat) < d->formats.size();
    return PanelState{d->name, std::any_of(d->formats.begin(), d->formats.end(), isHDR),
                      active && isHDR(d->formats[std::size_t(d->activeFormat)]), canRotate(*d),
                      static_cast<std::int32_t>(d->rotation)};
}

bool preferHDR(DisplayTable& desk, UndoLedger& ledger, DisplayID id, bool on, EventBatch& batch) {
    Display* d = desk.find(id);
    // find also returns disabled displays, so online is asked as well; find is still needed for a
    // pointer that can be modified.
    if (!d || !desk.online(id)) return false;
    std::optional<OutputFormat> now;
    if (d->activeFormat >= 0 && std::size_t(d->activeFormat) < d->formats.size())
        now = d->formats[std::size_t(d->activeFormat)];
    if (now && isHDR(*now) == on) return true;
    auto kind = [&](const OutputFormat& f) { return isHDR(f) == on; };
    auto like = [&](const OutputFormat& f) {
        return kind(f) && now && f.bitDepth == now->bitDepth && f.range == now->range &&
               f.pixelEncoding == now->pixelEncoding;
    };
    // First choice is a format that differs only in kind; failing that, the first of the wanted
    // kind. Without an active format, like matches nothing and the second search decides.
    auto target = std::find_if(d->formats.begin(), d->formats.end(), like);
    if (target == d->formats.end()) target = std::find_if(d->formats.begin(), d->formats.end(), kind);
    if (target == d->formats.end()) return false;
    // The old index must be recorded before the next line overwrites it.
    ledger.record(0, false, d->uuid, &UndoLedger::Saved::format, d->activeFormat);
    d->activeFormat = static_cast<std::int32_t>(target - d->formats.begin());
    batch.add(d->id, kDisplaySetModeFlag);
    return true;
}

bool orient(DisplayTable& desk, DisplayID id, std::int32_t degrees, EventBatch& batch) {
    const Display* d = desk.online(id);
    // Only quarter turns are accepted. Asking for the present rotation succeeds too, but rotate
    // then returns early and adds no event.
    if (!d || !canRotate(*d) || (degrees != 0 && degrees != 90 && degrees != 180 && degrees != 270))
        return false;
    desk.rotate(d->uuid, degrees, batch);
    return true;
}

} // namespace veluna::sim::world::DisplayPanel
