#pragma once
// A live preview on an in-process simulated Mac: the real capture service (its threads and
// completions included), the main queue in a manual scheduler the test runs, and windows that
// only record what the preview asks of them.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/ui/preview/ScreenPreview.h"
#include "core/ManualScheduler.h"
#include "sim/World.h"
#include "support/PrivateWorld.h"

namespace veluna::test {

class RecordedWindows final : public preview::PreviewWindows {
public:
    class Window final : public preview::PreviewWindow {
    public:
        Window(RecordedWindows& owner, platform::Rect frame) : owner_(owner), frame_(frame) {}
        ~Window() override { --owner_.shown; }
        void setTitle(const std::string& title) override { this->title = title; }
        platform::Rect frame() const override { return frame_; }
        void setFrame(const platform::Rect& frame) override { frame_ = frame; }
        std::string title;

    private:
        RecordedWindows& owner_;
        platform::Rect frame_;
    };

    std::unique_ptr<preview::PreviewWindow> open(const preview::PreviewWindowRequest& request,
                                                 std::function<void()> close) override {
        ++opened;
        ++shown;
        last = request;
        willClose = std::move(close);
        auto made = std::make_unique<Window>(*this, request.frame);
        current = made.get();
        return made;
    }

    int opened = 0, shown = 0;
    preview::PreviewWindowRequest last;
    std::function<void()> willClose;
    Window* current = nullptr;
};

struct PreviewRun {
    explicit PreviewRun(std::unique_ptr<sim::World> w = testWorld()) : world(std::move(w)) {
        world->setCapturePermission(sim::world::CaptureTable::Permission::granted);
    }

    void open(platform::DisplayID source, PreviewStyle style) {
        preview.open(source, "Left Monitor", style,
                     [this](const std::optional<std::string>& message) { stops.push_back(message); });
    }
    // Runs the main queue (and the frame queue) until `done` holds, waiting for the capture's
    // threads in between; false when it never did.
    bool pump(const std::function<bool()>& done) {
        for (int round = 0; round < 1000; ++round) {
            scheduler.runUntilIdle();
            if (done()) return true;
            scheduler.waitForPosted(std::chrono::milliseconds(10));
        }
        return false;
    }
    // As `pump`, looking after every task: stops in a state that the next task (a completion
    // another thread has posted meanwhile, say) would end.
    bool pumpEach(const std::function<bool()>& done) {
        for (int round = 0; round < 1000; ++round) {
            while (scheduler.runOne())
                if (done()) return true;
            if (done()) return true;
            scheduler.waitForPosted(std::chrono::milliseconds(10));
        }
        return false;
    }
    // Runs what comes until nothing more is posted for a while (late completions included).
    void drain() {
        for (int round = 0; round < 1000; ++round) {
            scheduler.runUntilIdle();
            if (!scheduler.waitForPosted(std::chrono::milliseconds(100))) return;
        }
    }
    // Until the window shows the capture.
    bool running() {
        return pump([&] { return preview.hasWindow(); });
    }

    std::unique_ptr<sim::World> world;
    ManualScheduler scheduler;
    // Ends before the scheduler: its capture threads, which post to it, are over by then.
    std::unique_ptr<sim::World::Connection> app = world->connect();
    platform::Platform system = app->platform();
    RecordedWindows windows;
    std::vector<std::optional<std::string>> stops;
    preview::ScreenPreview preview{system, scheduler, windows};
};

} // namespace veluna::test
