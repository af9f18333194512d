#pragma once
// What engine and application code receive: the platform's services, wired by the application or
// a test. A null pointer is a service the system does not have (a private library that is absent).

#include "veluna/platform/Appearance.h"
#include "veluna/platform/AudioObjects.h"
#include "veluna/platform/ColorAdaptation.h"
#include "veluna/platform/ColorProfiles.h"
#include "veluna/platform/DisplayConnection.h"
#include "veluna/platform/DisplayList.h"
#include "veluna/platform/DisplayPanels.h"
#include "veluna/platform/DisplayServices.h"
#include "veluna/platform/MonitorBus.h"
#include "veluna/platform/ObjectRuntime.h"
#include "veluna/platform/OutputFormats.h"
#include "veluna/platform/PanelBrightness.h"
#include "veluna/platform/ScreenCapture.h"
#include "veluna/platform/Screens.h"
#include "veluna/platform/SystemInfo.h"
#include "veluna/platform/VirtualDisplays.h"

namespace veluna::platform {

struct Platform {
    DisplayServices* displays = nullptr;
    Screens* screens = nullptr;
    VirtualDisplays* virtualDisplays = nullptr;
    OutputFormats* outputFormats = nullptr; // absent without the private display library
    ColorProfiles* colorProfiles = nullptr;
    DisplayList* displayList = nullptr; // absent without the private display library
    AudioObjects* audio = nullptr;
    Appearance* appearance = nullptr;
    // The process's own loader and object runtime, through which the private libraries are reached.
    Libraries* libraries = nullptr;
    ObjectRuntime* runtime = nullptr;
    MonitorBus* monitorBus = nullptr;      // absent without the AV-service symbols
    PanelBrightness* brightness = nullptr; // absent without the display-services library
    // Absent where the display system cannot go away (in this process, or a Mac's own).
    DisplayConnection* connection = nullptr;
    SystemInfo* systemInfo = nullptr;
    ScreenCapture* capture = nullptr;
    ScreenContent* screenContent = nullptr; // the simulated Mac's only: a Mac shows its screens itself
};

// One object that provides every service of the shared system at once (a process's view of the
// simulated system). Colour adaptation and the display panels are what the private classes reach,
// so they are not in `Platform`: a process's object runtime is built on them.
class AllServices : public DisplayServices,
                    public Screens,
                    public VirtualDisplays,
                    public OutputFormats,
                    public ColorProfiles,
                    public DisplayList,
                    public AudioObjects,
                    public Appearance,
                    public ColorAdaptation,
                    public DisplayPanels,
                    public MonitorBus,
                    public PanelBrightness,
                    public SystemInfo {
public:
    Platform platform() {
        return {.displays = this,
                .screens = this,
                .virtualDisplays = this,
                .outputFormats = this,
                .colorProfiles = this,
                .displayList = this,
                .audio = this,
                .appearance = this,
                .monitorBus = this,
                .brightness = this,
                .systemInfo = this};
    }
};

} // namespace veluna::platform
