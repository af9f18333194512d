#pragma once
// What the controller keeps about virtual Veluna beside the engine's sessions: the displays that
// had it during this run (so that a reconnection or wake brings it back even when their
// preferences do not ask for it at launch), the budget of automatic restores, and the physical
// external displays the previous pass saw connected.

#include <map>
#include <optional>
#include <set>
#include <string>

#include "engine/model/PhysicalDisplay.h"
#include "engine/model/RetryBudget.h"

namespace veluna {

class VirtualSessions {
public:
    // ---- Turned on during this run, by display UUID
    const std::set<std::string>& virtualHiDPIDisplaysThisLaunch() const { return thisLaunch_; }
    bool wasEnabledThisLaunch(const std::string& uuid) const { return thisLaunch_.contains(uuid); }
    void rememberEnabled(const std::string& uuid) { thisLaunch_.insert(uuid); }
    void forgetEnabled(const std::string& uuid) { thisLaunch_.erase(uuid); }

    // ---- Failures of automatic restore, by display UUID
    const RetryBudget& enableRetries() const { return enableRetries_; }
    void recordEnableFailure(const std::string& uuid) { enableRetries_.recordFailure(uuid); }
    void resetEnableRetries(const std::string& uuid) { enableRetries_.reset(uuid); }
    void keepEnableRetries(const std::set<std::string>& uuids) { enableRetries_.keep(uuids); }

    // ---- The externals of the previous pass, display ID to UUID
    const std::map<DisplayID, std::string>& connectedModeDisplays() const { return connected_; }
    void setConnectedModeDisplays(std::map<DisplayID, std::string> connected) {
        connected_ = std::move(connected);
    }
    // Forgets one display's connection; the UUID it had, none when it had none.
    std::optional<std::string> forgetConnected(DisplayID id) {
        auto it = connected_.find(id);
        if (it == connected_.end()) return std::nullopt;
        auto uuid = std::move(it->second);
        connected_.erase(it);
        return uuid;
    }

private:
    std::set<std::string> thisLaunch_;
    RetryBudget enableRetries_{3};
    std::map<DisplayID, std::string> connected_;
};

} // namespace veluna
