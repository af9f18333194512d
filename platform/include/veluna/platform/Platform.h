#pragma once
// What engine and application code receive: the platform's services, wired by the application or
// a test. A null pointer is a service the system does not have (a private library that is absent).

#include "veluna/platform/ColorProfiles.h"
#include "veluna/platform/DisplayList.h"
#include "veluna/platform/DisplayServices.h"
#include "veluna/platform/MonitorBus.h"
#include "veluna/platform/OutputFormats.h"
#include "veluna/platform/PanelBrightness.h"
#include "veluna/platform/Screens.h"
#include "veluna/platform/VirtualDisplays.h"

namespace veluna::platform {

struct Platform {
    DisplayServices* displays = nullptr;
    Screens* screens = nullptr;
    VirtualDisplays* virtualDisplays = nullptr;
    OutputFormats* outputFormats = nullptr; // absent without the private display library
    ColorProfiles* colorProfiles = nullptr;
    DisplayList* displayList = nullptr;    // absent without the private display library
    MonitorBus* monitorBus = nullptr;      // absent without the AV-service symbols
    PanelBrightness* brightness = nullptr; // absent without the display-services library
};

// One object that provides every service at once (a process's view of the simulated system).
class AllServices : public DisplayServices,
                    public Screens,
                    public VirtualDisplays,
                    public OutputFormats,
                    public ColorProfiles,
                    public DisplayList,
                    public MonitorBus,
                    public PanelBrightness {
public:
    Platform platform() { return {this, this, this, this, this, this, this, this}; }
};

} // namespace veluna::platform
