// The live preview from the application's process of a display that another process hosts: a
// real helper child of this executable creates a virtual display on the shared simulated Mac, and
// this process, as the application, captures it over the socket.
#include <gtest/gtest.h>

#include <unistd.h>

#include "app/ui/preview/ScreenPreview.h"
#include "core/ChildProcess.h"
#include "core/ManualScheduler.h"
#include "engine/virtual/VirtualDisplayHelper.h"
#include "preview/PreviewFixture.h"
#include "process/ProcessFixture.h"

using namespace veluna;
using namespace std::chrono_literals;

namespace {

class PreviewProcess : public test::SharedWorldTest {};

TEST_F(PreviewProcess, TheApplicationPreviewsADisplayAHelperChildHosts) {
    world->setCapturePermission(sim::world::CaptureTable::Permission::granted);
    ManualScheduler scheduler;
    auto helper = VirtualDisplayHelper::make(scheduler, ChildProcess::ownExecutable());
    std::optional<std::optional<std::uint32_t>> answer;
    helper->start(VirtualDisplaySpec{"Corvid QH27 (Veluna)",
                                     7,
                                     {597.7, 336.2},
                                     {0.64, 0.33},
                                     {0.3, 0.6},
                                     {0.15, 0.06},
                                     {0.3127, 0.329},
                                     {{1920, 1080}},
                                     60},
                  [&](std::optional<std::uint32_t> id) { answer = id; });
    while (!answer && scheduler.waitForPosted(10s))
        scheduler.runUntilIdle();
    ASSERT_TRUE(answer && *answer) << "the helper made no display";
    const platform::DisplayID hosted = **answer;

    const auto system = client->platform();
    test::RecordedWindows windows;
    std::vector<std::optional<std::string>> stops;
    {
        preview::ScreenPreview preview(system, scheduler, windows);
        preview.open(hosted, "Corvid QH27", PreviewStyle::floating(),
                     [&](const auto& message) { stops.push_back(message); });
        std::optional<QImage> frame;
        for (int round = 0; round < 1000 && !frame; ++round) {
            scheduler.runUntilIdle();
            if (preview.hasWindow()) frame = windows.last.renderer->takeFrame();
            if (!frame) scheduler.waitForPosted(10ms);
        }
        ASSERT_TRUE(frame) << (stops.empty() ? "no frame" : stops[0].value_or("stopped"));
        // Captured whole (1920 is the longest side allowed), this process's own windows left out.
        EXPECT_EQ(frame->size(), QSize(1920, 1080));
        ASSERT_EQ(world->streamFilters().size(), 1u);
        EXPECT_EQ(world->streamFilters()[0].display, hosted);
        EXPECT_EQ(world->streamFilters()[0].excludedApplications,
                  std::vector<platform::ProcessID>{::getpid()});
        EXPECT_TRUE(stops.empty());

        // The helper ends: its display goes, and the system stops the stream with a message.
        helper->stop();
        for (int round = 0; round < 1000 && stops.empty(); ++round) {
            scheduler.runUntilIdle();
            if (stops.empty()) scheduler.waitForPosted(10ms);
        }
        ASSERT_EQ(stops.size(), 1u);
        EXPECT_TRUE(stops[0] && stops[0]->find("no longer available") != std::string::npos)
            << stops[0].value_or("");
    }
    if (auto p = helper->process()) {
        EXPECT_TRUE(p->waitForExit(10s));
    }
}

} // namespace
