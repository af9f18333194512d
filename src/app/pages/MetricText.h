#pragma once
// Sizes such as "2560 × 1440" read right to left in Arabic as "1440 × 2560", and "60 Hz" as
// "Hz 60": every such run is isolated left to right before it is shown.

#include <string>

namespace veluna {

// `text` with each "<number> × <number>" and "<number> Hz" run wrapped in a left-to-right isolate (U+2066 ...
// U+2069).
std::string isolateMetrics(const std::string& text);

} // namespace veluna
