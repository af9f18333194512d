#pragma once
// The workspace: its notifications that are not display-configuration events (the machine woke
// up), and opening an address (a web page, or a System Settings pane by its settings address).

#include <cstdint>
#include <functional>
#include <string>

namespace veluna::platform {

using ObserverToken = std::uint64_t;

class Workspace {
public:
    virtual ~Workspace() = default;
    // The observer runs on a thread that is not the caller's; it only queues work.
    virtual ObserverToken observeWake(std::function<void()> observer) = 0;
    // After it returns the observer is not running and will not run again.
    virtual void removeObserver(ObserverToken token) = 0;
    // Opens the address with the application that handles it; false when none could.
    virtual bool open(const std::string& address) = 0;
};

} // namespace veluna::platform
