#pragma once
// The kinds of change a configuration holds. Each kind has its own check (is it legal on the world
// as it is now?) and its own effect when the configuration completes.

#include <set>
#include <variant>

#include "sim/world/DisplayTable.h"
#include "sim/world/EventBatch.h"
#include "sim/world/Power.h"
#include "sim/world/UndoLedger.h"
#include "sim/world/VirtualDisplayTable.h"
#include "veluna/platform/OutputFormats.h"

namespace veluna::sim::world {

struct SetMode {
    platform::DisplayID display = 0;
    platform::DisplayMode mode;
};
struct SetOrigin {
    platform::DisplayID display = 0;
    std::int32_t x = 0, y = 0;
};
struct SetMirror {
    platform::DisplayID display = 0;
    platform::DisplayID master = 0; // kNullDisplay ends mirroring
};
struct SetPower {
    platform::DisplayID display = 0;
    bool on = false;
};
struct SetFormat {
    platform::DisplayID display = 0;
    platform::OutputFormat format;
};
using Change = std::variant<SetMode, SetOrigin, SetMirror, SetPower, SetFormat>;

platform::DisplayID displayOf(const Change& change);
platform::ErrorCode check(const DisplayTable& desk, const Change& change);

// What applying the changes of one completed configuration touches and raises.
struct Applying {
    DisplayTable& desk;
    UndoLedger& ledger;
    VirtualDisplayTable& virtuals;
    Power& power;
    Identity who = 0;
    bool appOnly = false;
    TimePoint powerDue{};

    EventBatch batch;
    std::set<platform::DisplayID> placed; // origins this configuration set
    std::set<platform::DisplayID> placedAtZero;
    bool powerRequested = false;
};
// Applies a checked change to its display.
void apply(Applying& context, Display& display, const Change& change);

} // namespace veluna::sim::world
