/*
 * Hosts each virtual display in a helper child by wrapping a VirtualDisplayHelper in a host that
 * its caller owns.
 */
#include "engine/virtual/VirtualDisplayLauncher.h"

#include "engine/virtual/VirtualDisplayHelper.h"

namespace veluna {

namespace {
class HelperHost final : public VirtualDisplayHost {
public:
    explicit HelperHost(std::shared_ptr<VirtualDisplayHelper> helper) : helper_(std::move(helper)) {}
    // Dropping the reference is not enough: the helper's reading thread may still share it, so the
    // child's input is closed explicitly.
    ~HelperHost() override { stop(); }
    void stop() override { helper_->stop(); }

private:
    std::shared_ptr<VirtualDisplayHelper> helper_;
};
} // namespace

HelperLauncher::HelperLauncher(Scheduler& scheduler)
    : HelperLauncher(scheduler, ChildProcess::runningExecutable()) {}

HelperLauncher::HelperLauncher(Scheduler& scheduler, std::optional<std::string> executable)
    : scheduler_(scheduler), executable_(std::move(executable)) {}

std::unique_ptr<VirtualDisplayHost> HelperLauncher::launch(const VirtualDisplaySpec& spec,
                                                           Completion completion) {
    auto helper = VirtualDisplayHelper::make(scheduler_, executable_);
    auto host = std::make_unique<HelperHost>(helper);
    // The completion may run inside this call when nothing could be started, before the caller has
    // received the host.
    helper->start(spec, std::move(completion));
    return host;
}

} // namespace veluna
