#pragma once
// Sizes such as "2560 × 1440" read right to left in Arabic as "1440 × 2560", and "60 Hz" as
// "Hz 60": every such run is isolated left to right before it is shown.

#include <string>

namespace veluna {

// Runs are held between left-to-right marks (U+200E): Qt's text layout does not keep embeddings or
// isolates in a right-to-left paragraph, but a strong left-to-right neighbour holds a run.

// The whole of `text` (one metric) kept left to right.
std::string leftToRight(const std::string& text);
// `text` with each "<number> × <number>" and "<number> Hz" run kept left to right.
std::string isolateMetrics(const std::string& text);
// A line of parts joined by " · " (metrics among them), its parts in the interface's reading order:
// in a right-to-left interface a Latin word beside a metric would otherwise join the metric's run.
std::string inReadingOrder(const std::string& text, bool rightToLeft);

} // namespace veluna
