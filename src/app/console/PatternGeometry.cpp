#include "app/console/PatternGeometry.h"

#include <algorithm>
#include <cmath>

namespace veluna {

double gridStep(double w, double h) {
    // std::round takes halves away from zero.
    return std::max(std::round(std::min(w, h) / 12), 6.0);
}

std::vector<double> gridLines(double extent, double step) {
    std::vector<double> lines;
    if (!(step > 0) || !(extent >= 0)) return lines;
    // Whole multiples, so that no error builds up along a long side.
    for (long k = 0; double(k) * step <= extent; ++k)
        lines.push_back(double(k) * step);
    return lines;
}

std::array<double, 17> stepEdges(double w) {
    std::array<double, 17> edges{};
    for (int i = 0; i <= 16; ++i)
        edges[i] = std::round(w * i / 16);
    return edges;
}

CheckPattern advanced(CheckPattern pattern, int step) {
    constexpr auto order = allCases<CheckPattern>();
    constexpr int count = int(order.size());
    const int index = int(std::ranges::find(order, pattern) - order.begin());
    return order[std::size_t(((index + step) % count + count) % count)];
}

} // namespace veluna
