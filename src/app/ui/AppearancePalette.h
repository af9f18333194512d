#pragma once
// The application's palettes: Fusion's standard light one, and a dark one, chosen by the system's
// appearance, which the application follows like every window of the Mac does.

#include <QPalette>

namespace veluna {

QPalette darkPalette();
QPalette lightPalette();
// Sets the application-wide palette for the appearance (nothing when it is already in use).
void applyAppearance(bool dark);

} // namespace veluna
