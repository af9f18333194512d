#pragma once
// What the system's display settings show and change per display, read from the display itself so
// that there is one truth: its name, HDR as the active output format's transfer function, and its
// rotation, which turns its bounds.

#include <optional>

#include "sim/world/DisplayTable.h"
#include "sim/world/EventBatch.h"
#include "sim/world/UndoLedger.h"
#include "veluna/platform/DisplayPanels.h"

namespace veluna::sim::world::DisplayPanel {

std::optional<platform::PanelState> of(const DisplayTable& desk, platform::DisplayID id);
// Switches the active output format to one of the wanted kind, keeping depth, range and encoding
// where offered; kept for the session.
bool preferHDR(DisplayTable& desk, UndoLedger& ledger, platform::DisplayID id, bool on, EventBatch& batch);
bool orient(DisplayTable& desk, platform::DisplayID id, std::int32_t degrees, EventBatch& batch);

} // namespace veluna::sim::world::DisplayPanel
