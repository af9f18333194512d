#pragma once
// The fault points tests set on the world: steps that fail with a chosen code, changes that report
// success but do not stick, virtual displays and colour profiles the system refuses.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "sim/world/Step.h"
#include "veluna/platform/DisplayTypes.h"

namespace veluna::sim::world {

class Faults {
public:
    void failNext(Step step, platform::ErrorCode code, int times) { failing_[step] = {code, times}; }
    // The code the step fails with this time, if it is set to fail.
    std::optional<platform::ErrorCode> take(Step step) {
        auto it = failing_.find(step);
        if (it == failing_.end()) return std::nullopt;
        platform::ErrorCode code = it->second.first;
        if (--it->second.second <= 0) failing_.erase(it);
        return code;
    }

    void setNotSticking(const std::string& uuid, bool on) { toggle(notSticking_, uuid, on); }
    bool notSticking(const std::string& uuid) const { return notSticking_.contains(uuid); }

    // "" refuses the profiles of every display.
    void refuseProfiles(const std::string& uuid, bool on) { toggle(refusedProfiles_, uuid, on); }
    bool profilesRefused(const std::string& uuid) const {
        return refusedProfiles_.contains("") || refusedProfiles_.contains(uuid);
    }

    bool refuseCreation = false, refuseSettings = false;

private:
    static void toggle(std::set<std::string>& set, const std::string& uuid, bool on) {
        if (on)
            set.insert(uuid);
        else
            set.erase(uuid);
    }
    std::map<Step, std::pair<platform::ErrorCode, int>> failing_;
    std::set<std::string> notSticking_, refusedProfiles_;
};

} // namespace veluna::sim::world
