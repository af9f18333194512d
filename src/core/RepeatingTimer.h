#pragma once
// A repeating tick on the scheduler's main queue: each tick arms the next, and cancelling the
// handle stops the chain, also from inside a tick.

#include "veluna/platform/Scheduler.h"

namespace veluna {

class RepeatingTimer final : public Cancellable, public std::enable_shared_from_this<RepeatingTimer> {
public:
    // The first tick runs one interval from now.
    static CancelHandle start(Scheduler& scheduler, Duration interval, Task tick);

    RepeatingTimer(Scheduler& scheduler, Duration interval, Task tick);
    void cancel() override;

private:
    void arm();

    Scheduler& scheduler_;
    Duration interval_;
    Task tick_;
    CancelHandle next_;
    bool cancelled_ = false;
};

} // namespace veluna
