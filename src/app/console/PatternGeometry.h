#pragma once
// Where the drawn test patterns put their edges and lines, and how the test steps through them:
// plain arithmetic on sizes in points, shared by the full-screen window and the thumbnails.

#include <array>
#include <vector>

#include "app/console/CheckPattern.h"

namespace veluna {

// The grid's spacing for a view of w × h points: a twelfth of the shorter side, never under 6.
double gridStep(double w, double h);
// The offsets of the grid's lines along a side of `extent` points: 0, step, 2 × step, … up to and
// including `extent` (the last one only when it falls exactly on it).
std::vector<double> gridLines(double extent, double step);
// The 17 edges of the 16 grey bars across `w` points, on whole points; bar i runs from edge i to
// edge i + 1 and has the grey level i / 15.
std::array<double, 17> stepEdges(double w);
// The pattern `step` places after `pattern` in the test's order, wrapping at either end.
CheckPattern advanced(CheckPattern pattern, int step);

} // namespace veluna
