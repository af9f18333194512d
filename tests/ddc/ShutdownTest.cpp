#include <chrono>
#include <thread>

#include "controller/ControllerFixture.h"
#include "core/RunLoop.h"

namespace veluna::test {
namespace {

using namespace std::chrono_literals;

// On real threads: the scheduler that owns the hardware queue goes while a probe is on the bus.
// Its queue joins after the running job, so nothing reaches the monitor afterwards (a job that kept
// its queue alive would go on talking to a platform that is about to be gone).
TEST(HardwareShutdown, AJobRunningWhenItsSchedulerGoesEndsWithIt) {
    struct Fixture : ControllerFixture {
        void TestBody() override {}
    } f;
    auto loop = std::make_unique<RunLoop>();
    f.controllerScheduler = loop.get();
    f.make();
    f.controller->updateHardware(f.controller->physicalExternals());
    for (int i = 0; i < 400 && f.world->i2cTraffic().empty(); ++i)
        std::this_thread::sleep_for(5ms);
    ASSERT_FALSE(f.world->i2cTraffic().empty()) << "the probe did not start";

    f.controller.reset();
    loop.reset();
    const auto seen = f.world->i2cTraffic().size();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(f.world->i2cTraffic().size(), seen);
}

} // namespace
} // namespace veluna::test
