// The preview with real threads: frames are decoded on a real serial queue and the capture's
// completions and stops come on the capture's threads while the main thread opens and finishes
// previews. Built with AddressSanitizer and ThreadSanitizer, it shows that every lifetime across
// those threads holds (CI runs it under ThreadSanitizer).
#include <gtest/gtest.h>

#include <thread>

#include "core/WorkerQueue.h"
#include "engine/model/AppLanguage.h"
#include "preview/PreviewFixture.h"

using namespace veluna;
using namespace veluna::platform;

namespace {

// The test's main queue, with serial queues that are real threads.
class RealQueues final : public Scheduler {
public:
    explicit RealQueues(ManualScheduler& main) : main_(main) {}
    void post(Task task) override { main_.post(std::move(task)); }
    CancelHandle after(Duration delay, Task task) override { return main_.after(delay, std::move(task)); }
    std::shared_ptr<SerialQueue> serialQueue(const std::string& label) override { return queues_.get(label); }
    TimePoint now() const override { return main_.now(); }
    TimePoint continuousNow() const override { return main_.continuousNow(); }
    bool isMainThread() const override { return main_.isMainThread(); }

private:
    ManualScheduler& main_;
    WorkerQueues queues_;
};

TEST(PreviewThreads, FramesAndStopsOnOtherThreadsWhileFinishRunsLeaveNothingBehind) {
    auto world = test::testWorld();
    world->setCapturePermission(sim::world::CaptureTable::Permission::granted);
    ManualScheduler main;
    RealQueues scheduler(main);
    auto app = world->connect();
    const auto system = app->platform();
    test::RecordedWindows windows;
    std::vector<std::optional<std::string>> stops;
    std::vector<std::weak_ptr<preview::PreviewOutput>> outputs;
    {
        preview::ScreenPreview preview(system, scheduler, windows);
        auto pump = [&](const std::function<bool()>& done) {
            for (int round = 0; round < 2000; ++round) {
                main.runUntilIdle();
                if (done()) return true;
                main.waitForPosted(std::chrono::milliseconds(5));
            }
            return false;
        };
        const std::vector<PreviewStyle> styles = {PreviewStyle::floating(), PreviewStyle::grayscale(),
                                                  PreviewStyle::fullScreen(3)};
        constexpr int kRounds = 12;
        for (int round = 0; round < kRounds; ++round) {
            preview.open(2, "Left Monitor", styles[std::size_t(round) % styles.size()],
                         [&](const std::optional<std::string>& message) { stops.push_back(message); });
            ASSERT_TRUE(pump([&] { return preview.hasWindow(); })) << round;
            auto renderer = windows.last.renderer;
            renderer->setTarget(QSize(320, 180));
            int taken = 0;
            renderer->setFrameArrived([&, renderer] { taken += renderer->takeFrame() ? 1 : 0; });
            outputs.push_back(preview.currentOutput());
            ASSERT_TRUE(pump([&] { return taken >= 2; })) << round;
            if (round % 3 == 2) {
                // The system stops the stream from its own thread while the main thread goes on.
                std::thread stopper([&] { world->stopStreams("Stopped by the system."); });
                pump([&] { return !preview.active(); });
                stopper.join();
            }
            // Frames keep coming on the queue while the preview finishes.
            preview.finish(std::nullopt);
            renderer->setFrameArrived(nullptr);
        }
        EXPECT_EQ(stops.size(), std::size_t(kRounds));
        for (const auto& s : stops)
            EXPECT_TRUE(!s || *s == L("屏幕捕获已停止。%@", "Stopped by the system.")) << *s;
        // Each output goes once its stream's stop completion has removed it and its frames ran.
        EXPECT_TRUE(pump([&] {
            return world->runningStreams() == 0 &&
                   std::ranges::all_of(outputs, [](const auto& o) { return o.expired(); });
        }));
    }
    main.runUntilIdle();
}

} // namespace
