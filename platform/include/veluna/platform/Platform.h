#pragma once
// What engine and application code receive: the platform's services, wired by the application or
// a test. A null pointer is a service the system does not have (a private library that is absent).

#include "veluna/platform/ColorProfiles.h"
#include "veluna/platform/DisplayList.h"
#include "veluna/platform/DisplayServices.h"
#include "veluna/platform/OutputFormats.h"
#include "veluna/platform/Screens.h"
#include "veluna/platform/VirtualDisplays.h"

namespace veluna::platform {

struct Platform {
    DisplayServices* displays = nullptr;
    Screens* screens = nullptr;
    VirtualDisplays* virtualDisplays = nullptr;
    OutputFormats* outputFormats = nullptr; // absent without the private display library
    ColorProfiles* colorProfiles = nullptr;
    DisplayList* displayList = nullptr; // absent without the private display library
};

} // namespace veluna::platform
