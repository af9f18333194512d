/*
 * Gives displays back the mode, origin and format saved for an identity, then drops that
 * identity's record, so a second call does nothing.
 */
#include "sim/world/UndoLedger.h"

#include <algorithm>

namespace veluna::sim::world {

using namespace platform;

void UndoLedger::undo(Identity who, DisplayTable& desk, EventBatch& batch) {
    auto it = ledger_.find(who);
    if (it == ledger_.end()) return;
    // Taken before anything is restored, because keepTouching() compares these frames with the new
    // ones.
    const auto before = desk.frames();
    std::set<DisplayID> placed;
    for (const auto& [uuid, saved] : it->second) {
        Display* d = desk.findUUID(uuid);
        if (!d || !d->connected) continue;
        // The outer optional tells whether a mode was recorded, the inner one may itself be empty.
        // An empty mode, or one the display no longer offers, is not restored.
        bool modeExists = saved.mode && *saved.mode &&
                          std::any_of(d->modes.begin(), d->modes.end(), [&](const DisplayMode& m) {
                              return m.ioDisplayModeID == **saved.mode;
                          });
        if (modeExists && d->currentMode != *saved.mode) {
            d->currentMode = *saved.mode;
            batch.add(d->id, kDisplaySetModeFlag);
        }
        if (saved.origin && (d->x != saved.origin->first || d->y != saved.origin->second)) {
            d->x = saved.origin->first;
            d->y = saved.origin->second;
            batch.add(d->id, kDisplayMovedFlag);
        }
        // Counts as placed even when the origin did not differ, so keepTouching() leaves the
        // display there.
        if (saved.origin) placed.insert(d->id);
        if (saved.format && d->activeFormat != *saved.format) {
            d->activeFormat = *saved.format;
            batch.add(d->id, kDisplaySetModeFlag);
        }
    }
    // This also drops what was saved for displays skipped above as disconnected.
    ledger_.erase(it);
    desk.keepTouching(before, placed, batch);
}

} // namespace veluna::sim::world
