#pragma once
// The displays whose output format the reconciliation pass is still to check, and whether a wake
// asks for every connected display to be checked again.

#include <set>
#include <utility>

#include "engine/model/PhysicalDisplay.h"

namespace veluna {

class OutputColorChecks {
public:
    const std::set<DisplayID>& needsOutputColorCheck() const { return due_; }
    bool isDue(DisplayID id) const { return due_.contains(id); }
    void recheck(DisplayID id) { due_.insert(id); }
    // Checked, or its connection went.
    void done(DisplayID id) { due_.erase(id); }

    bool needsWakeColorRestore() const { return afterWake_; }
    void wakeHappened() { afterWake_ = true; }
    // Whether a wake happened since the last call.
    bool takeWake() { return std::exchange(afterWake_, false); }

private:
    std::set<DisplayID> due_;
    bool afterWake_ = false;
};

} // namespace veluna
