#pragma once
// How the simulated Mac draws what a display shows: its wallpaper, the menu bar on the main
// display, and the windows of the applications on it (a clock window shows the time to the
// second). Capture frames and the desk's panes are both drawn here, so a preview shows what a
// person sees on the desk, less what its filter leaves out.

#include <chrono>

#include "sim/world/CaptureTable.h"
#include "veluna/platform/ScreenCapture.h"

namespace veluna::sim {

// Draws `scene` (in points) scaled into `out`, whose width and height are set; `now` is the time
// the clocks show.
void drawDisplayPicture(const world::DisplayScene& scene, std::chrono::system_clock::time_point now,
                        platform::PixelBuffer& out);

} // namespace veluna::sim
