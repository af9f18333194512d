#pragma once
// How the engine gets a virtual display hosted: a launcher starts a host for a spec and reports
// the new display's ID (or nothing) once, on the main queue; stopping or dropping the host removes
// the display. The application's launcher starts a helper child per display; tests host displays
// in-process.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/virtual/VirtualDisplaySpec.h"
#include "veluna/platform/DisplayTypes.h"
#include "veluna/platform/Scheduler.h"

namespace veluna {

class VirtualDisplayHelper;

// One hosted virtual display, with one owner (moved, never shared). Destroying the host stops it.
class VirtualDisplayHost {
public:
    virtual ~VirtualDisplayHost() = default;
    // Ends the host, so that its display disappears. Idempotent.
    virtual void stop() = 0;
};

class VirtualDisplayLauncher {
public:
    using Completion = std::function<void(std::optional<platform::DisplayID>)>;
    virtual ~VirtualDisplayLauncher() = default;
    // Starts hosting the spec's display. The completion runs exactly once on the main queue;
    // failures before anything was started may report before this returns.
    virtual std::unique_ptr<VirtualDisplayHost> launch(const VirtualDisplaySpec& spec,
                                                       Completion completion) = 0;
};

// The application's launcher: one helper child of this executable per display.
class HelperLauncher final : public VirtualDisplayLauncher {
public:
    explicit HelperLauncher(Scheduler& scheduler);
    HelperLauncher(Scheduler& scheduler, std::optional<std::string> executable);
    std::unique_ptr<VirtualDisplayHost> launch(const VirtualDisplaySpec& spec,
                                               Completion completion) override;

private:
    Scheduler& scheduler_;
    std::optional<std::string> executable_;
};

} // namespace veluna
