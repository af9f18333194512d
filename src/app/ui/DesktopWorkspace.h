#pragma once
// The workspace as this desktop offers it: addresses open with the desktop's handler for them.
// Wake notifications are not carried over the simulator's connection, so none arrive here.

#include "veluna/platform/Workspace.h"

namespace veluna {

class DesktopWorkspace final : public platform::Workspace {
public:
    platform::ObserverToken observeWake(std::function<void()>) override { return ++lastToken_; }
    void removeObserver(platform::ObserverToken) override {}
    // Only a well-formed absolute address is handed on; false when the desktop has no handler.
    bool open(const std::string& address) override;

private:
    platform::ObserverToken lastToken_ = 0;
};

} // namespace veluna
