#pragma once
// The controller's power state: the one display whose power change is in flight, and the displays
// the user turned off, which are stored at every change so that they survive a restart.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "app/controller/DisplayPower.h"

namespace veluna {

class PowerState {
public:
    explicit PowerState(Defaults& defaults)
        : defaults_(defaults), disconnected_(DisconnectedDisplay::load(defaults)) {}

    bool isChangingPower() const { return powerChange_.has_value(); }
    bool isChangingPower(const std::string& uuid) const { return powerChange_ == uuid; }
    const std::optional<std::string>& powerChange() const { return powerChange_; }
    void beginPowerChange(const std::string& uuid) { powerChange_ = uuid; }
    void endPowerChange() { powerChange_.reset(); }

    // By display UUID.
    const std::map<std::string, DisconnectedDisplay>& disconnected() const { return disconnected_; }
    bool isDisconnected(const std::string& uuid) const { return disconnected_.contains(uuid); }
    void rememberDisconnected(const std::string& uuid, DisconnectedDisplay display) {
        disconnected_[uuid] = std::move(display);
        save();
    }
    // Forgets the displays that are back (stored only when one went).
    void
    forgetReconnected(const std::function<bool(const std::string&, const DisconnectedDisplay&)>& isBack) {
        if (std::erase_if(disconnected_,
                          [&](const auto& entry) { return isBack(entry.first, entry.second); }) > 0)
            save();
    }
    void save() { DisconnectedDisplay::save(defaults_, disconnected_); }

private:
    Defaults& defaults_;
    std::optional<std::string> powerChange_;
    std::map<std::string, DisconnectedDisplay> disconnected_;
};

} // namespace veluna
