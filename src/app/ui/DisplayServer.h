#pragma once
// Whether the application can reach a display server before Qt tries: Qt aborts the process when
// its X server is missing, with a message about platform plugins that helps nobody.

#include <optional>
#include <string>

namespace veluna {

// What stands in the way, as one plain sentence, or nothing when the display server answers (or
// when Qt is told to use a platform other than X, which it then checks itself).
std::optional<std::string> displayServerProblem();

} // namespace veluna
