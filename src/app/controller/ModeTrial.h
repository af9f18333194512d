#pragma once
// The native-mode trial: the one mode on trial with the timer that counts it down, the virtual
// Veluna teardown a mode or refresh change waits for, and, per connection, the displays whose
// remembered native mode is in effect, with the budget of tries to put it back.

#include <map>
#include <optional>
#include <set>
#include <string>

#include "engine/model/ModeSignature.h"
#include "engine/model/PhysicalDisplay.h"
#include "engine/model/RetryBudget.h"
#include "engine/model/Store.h"
#include "engine/virtual/DisplayOutputColor.h"
#include "veluna/platform/Scheduler.h"

namespace veluna {

// The virtual Veluna size and rate a native-mode trial turned off, to bring back on a revert.
struct VirtualModeRestore {
    Rung rung;
    double refresh = 0;
};

// A native mode on trial: what a revert gives back. `original` is a value (sizes, rate and the
// IO mode ID that configures it), never a handle into a mode list that may have changed since.
struct ModePreview {
    PhysicalDisplay display;
    platform::DisplayMode original;
    std::optional<DisplayOutputColor::Format> originalOutputColor;
    TimePoint deadline{}; // on the clock that keeps counting while the Mac sleeps
    bool wasMain = false;
    Store::Origins origins; // every arranged display's origin before the change
    ModeSignature requested;
    std::optional<VirtualModeRestore> previousVirtualMode;
};

class ModeTrial {
public:
    ModeTrial() = default;
    ModeTrial(const ModeTrial&) = delete;
    ModeTrial& operator=(const ModeTrial&) = delete;

    // ---- The mode on trial
    const std::optional<ModePreview>& modePreview() const { return modePreview_; }
    // Puts a mode on trial, counted down by `timer` (which replaces an earlier one).
    void start(ModePreview preview, CancelHandle timer) {
        modePreview_ = std::move(preview);
        stopTimer();
        modeTimer_ = std::move(timer);
    }
    // Ends the trial and its countdown; its record, none when no mode was on trial.
    std::optional<ModePreview> finish() {
        auto preview = std::move(modePreview_);
        modePreview_.reset();
        stopTimer();
        return preview;
    }

    // ---- A virtual Veluna teardown for a mode or refresh change, until its continuation ran
    bool isChangingRefresh() const { return changingRefresh_; }
    void beginRefreshChange() { changingRefresh_ = true; }
    void endRefreshChange() { changingRefresh_ = false; }

    // ---- Remembered native modes, per connection (display ID to UUID)
    const std::map<DisplayID, std::string>& appliedNativeModes() const { return appliedNativeModes_; }
    bool isApplied(DisplayID id, const std::string& uuid) const {
        auto it = appliedNativeModes_.find(id);
        return it != appliedNativeModes_.end() && it->second == uuid;
    }
    void markApplied(DisplayID id, const std::string& uuid) { appliedNativeModes_[id] = uuid; }
    void forgetApplied(DisplayID id) { appliedNativeModes_.erase(id); }
    // The tries left to put a display's remembered mode back, by UUID.
    const RetryBudget& nativeModeRetries() const { return nativeModeRetries_; }
    void recordRestoreFailure(const std::string& uuid) { nativeModeRetries_.recordFailure(uuid); }
    void resetRestoreRetries(const std::string& uuid) { nativeModeRetries_.reset(uuid); }
    void keepRestoreRetries(const std::set<std::string>& uuids) { nativeModeRetries_.keep(uuids); }

private:
    void stopTimer() {
        if (modeTimer_) modeTimer_->cancel();
        modeTimer_.reset();
    }

    std::optional<ModePreview> modePreview_;
    CancelHandle modeTimer_;
    bool changingRefresh_ = false;
    RetryBudget nativeModeRetries_{3};
    std::map<DisplayID, std::string> appliedNativeModes_;
};

} // namespace veluna
