#pragma once
// The output volume of the default output device, read and set through the audio objects.

#include <optional>

#include "veluna/platform/Platform.h"

namespace veluna::SystemVolume {

// The device's main volume as it reports it (not clamped); none without a default output device
// or a settable main volume.
std::optional<double> get(const platform::Platform& system);
// Hands x to the device as a 32-bit float, unclamped: the device decides. True when it accepted.
bool set(const platform::Platform& system, double x);
// The volume as a level for the console: get() clamped to 0...1, since a device may report more.
std::optional<double> level(const platform::Platform& system);

} // namespace veluna::SystemVolume
