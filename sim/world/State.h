#pragma once
// Everything the simulated Mac holds, by concern. Plain values with no lock or thread: the World
// façade guards all of it with one lock and delivers the events it raises.

#include "sim/PrivateClasses.h"
#include "sim/world/Appearance.h"
#include "sim/world/AudioDevices.h"
#include "sim/world/CaptureTable.h"
#include "sim/world/ColorAdaptation.h"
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
    explicit State(const WorldDescription& spec)
        : desk(spec), audio(spec.audio), appearance(spec.appearance), adaptation(spec.colorAdaptation),
          libraries(spec.libraries.value_or(PrivateClasses::standard())),
          systemVersion(spec.operatingSystemVersion.value_or(kDefaultSystemVersion)), registry(spec),
          bus(spec), capture(spec.capture) {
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
    AudioDevices audio;
    Appearance appearance;
    ColorAdaptation adaptation;
    std::vector<LibraryDescription> libraries; // what each process's runtime offers
    std::string systemVersion;                 // the operating system's version text
    Registry registry;
    DDCBus bus;
    CaptureTable capture;
    Identity nextIdentity = 1;
};

} // namespace veluna::sim::world
