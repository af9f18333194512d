#pragma once
// The workspace's notifications that are not display-configuration events: the machine woke up.

#include <cstdint>
#include <functional>

namespace veluna::platform {

using ObserverToken = std::uint64_t;

class Workspace {
public:
    virtual ~Workspace() = default;
    // The observer runs on a thread that is not the caller's; it only queues work.
    virtual ObserverToken observeWake(std::function<void()> observer) = 0;
    // After it returns the observer is not running and will not run again.
    virtual void removeObserver(ObserverToken token) = 0;
};

} // namespace veluna::platform
