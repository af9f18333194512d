#pragma once
// The application role of `veluna`: the Qt application, one instance per user, the controller with
// the status item, the application menu, the console and the simulated desk.

#include <functional>

namespace veluna {

struct ApplicationOptions {
    // Runs once after the first snapshot of the displays was published (benchmarks quit there).
    std::function<void()> firstSnapshot;
};

// The exit status: 0 also when an instance was already running and was asked for its console.
int runApplication(const ApplicationOptions& options = {});

} // namespace veluna
