#pragma once
// The simulated Mac's workspace notifications: waking the machine wakes the world's displays and
// then tells every observer, from a thread of the workspace's own, as a Mac's workspace does.

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "veluna/platform/Workspace.h"

namespace veluna::sim {

class World;

class Workspace final : public platform::Workspace {
public:
    platform::ObserverToken observeWake(std::function<void()> observer) override;
    void removeObserver(platform::ObserverToken token) override;
    // Records the address; a System Settings address also names the pane asked for.
    bool open(const std::string& address) override;
    std::vector<std::string> opened() const;
    std::vector<std::string> settingsPanes() const; // the pane extension identifiers

    // The machine wakes: the world re-enumerates its monitors, then the observers run (on another
    // thread; this returns once they have).
    void wake(World& world);

private:
    std::mutex mutex_; // held while observers run, so that a removed one never runs again
    std::map<platform::ObserverToken, std::function<void()>> observers_;
    platform::ObserverToken next_ = 1;
    mutable std::mutex openedMutex_;
    std::vector<std::string> opened_;
};

} // namespace veluna::sim
