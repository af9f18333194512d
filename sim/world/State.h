#pragma once
// Everything the simulated Mac holds, by concern. Plain values with no lock or thread: the World
// façade guards all of it with one lock and delivers the events it raises.

#include "sim/world/ColorRegistry.h"
#include "sim/world/Configurations.h"
#include "sim/world/DDCBus.h"
#include "sim/world/DisplayTable.h"
#include "sim/world/Faults.h"
#include "sim/world/Power.h"
#include "sim/world/Registry.h"
#include "sim/world/UndoLedger.h"
#include "sim/world/VirtualDisplayTable.h"

namespace veluna::sim::world {

struct State {
    explicit State(const WorldSpec& spec) : desk(spec), registry(spec), bus(spec) {
        for (const auto& d : desk.records())
            colours.enrol(d);
    }

    DisplayTable desk;
    Configurations configurations;
    UndoLedger ledger;
    VirtualDisplayTable virtuals;
    ColorRegistry colours;
    Power power;
    Faults faults;
    Registry registry;
    DDCBus bus;
    Identity nextIdentity = 1;
};

} // namespace veluna::sim::world
