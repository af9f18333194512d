#pragma once
// The command-line self-test of virtual Veluna on one external monitor: enable it at one size with
// a fresh engine, report what the system did, try a second size of width 2048 where the ladder has
// one, turn everything off, check that the monitor got its mode back, and end with a status:
//   0 pass, 1 a check failed, 2 not an online external display (or mirrored, or without a mode),
//   3 no result within 10 s of the enable, 4 the main loop ended.
// The report goes to one stream; why a display cannot be checked (status 2) to another, so that
// the report stays empty then.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>

#include "engine/model/Rung.h"
#include "engine/virtual/MirrorColorProfile.h"
#include "engine/virtual/VirtualDisplayLauncher.h"
#include "veluna/platform/Platform.h"
#include "veluna/platform/Scheduler.h"

namespace veluna {

class RunLoop;

class MirrorCheck {
public:
    enum Status { passed = 0, failed = 1, unusableDisplay = 2, timedOut = 3, loopEnded = 4 };
    static constexpr Duration timeLimit = std::chrono::seconds(10);
    static constexpr Duration restoreWait = std::chrono::seconds(1);

    MirrorCheck(const platform::Platform& system, Scheduler& scheduler, VirtualDisplayLauncher& launcher,
                std::ostream& out, std::ostream& errors,
                std::filesystem::path profileFolder = MirrorColorProfile::defaultFolder());

    // Starts the check; `exit` runs exactly once with the status (before this returns for status 2).
    // Nothing is printed or changed after it ran.
    void start(platform::DisplayID displayID, Rung rung, std::function<void(int)> exit);

    // "1920x1080 -> 3840x2160 @ 60.0 Hz", or "missing".
    static std::string modeLabel(const std::optional<platform::DisplayMode>& mode);
    // Why the display cannot be checked ("display 1 is built in"), or nothing when it can.
    static std::optional<std::string> unusable(const platform::Platform& system,
                                               platform::DisplayID displayID);

private:
    struct State;
    std::shared_ptr<State> state_;
};

// The process role: runs the check on the loop until it ends and returns the exit status.
int runMirrorCheck(const platform::Platform& system, RunLoop& loop, VirtualDisplayLauncher& launcher,
                   std::ostream& out, std::ostream& errors, platform::DisplayID displayID, Rung rung);

} // namespace veluna
