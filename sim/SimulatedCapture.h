#pragma once
// A process's screen capture on the simulated Mac. The permission, the shareable content and each
// stream's filter are the world's (shared by every process); the frames are this process's own:
// each started stream has a thread that asks the world for its scene at the configured rate,
// draws it (`drawDisplayPicture`) at the configured size and hands it to every output's queue.
//
// The first frame of a stream carries the "started" status, every later one "complete". A frame
// is skipped while the outputs hold as many as the queue depth allows. When the world stops the
// stream (its display went away, or a test stopped it) the delegate hears of it on the stream's
// thread, and no frame follows. The stop completion runs on the stream's thread once it hands out
// no more frames (at once, on the caller's thread, for a stream that never started).
//
// Every stream must end before the service does.

#include <memory>
#include <mutex>

#include "core/WorkerQueue.h"
#include "sim/CaptureWorld.h"
#include "veluna/platform/ScreenCapture.h"

namespace veluna::sim {

class SimulatedCapture final : public platform::ScreenCapture, public platform::ScreenContent {
public:
    explicit SimulatedCapture(CaptureWorld& world);
    // Ends every stream's thread (its stop completions run) and waits for them.
    ~SimulatedCapture() override;
    struct Threads;

    // ScreenCapture
    bool preflightScreenCaptureAccess() override { return world_.capturePreflight(); }
    bool requestScreenCaptureAccess() override { return world_.captureRequest(); }
    // The completion runs on a thread of the service's.
    void shareableContent(
        bool excludingDesktopWindows, bool onScreenWindowsOnly,
        std::function<void(std::expected<platform::ShareableContent, std::string>)> completion) override;
    std::shared_ptr<platform::CaptureStream>
    makeStream(const platform::ContentFilter& filter, const platform::StreamConfiguration& configuration,
               std::weak_ptr<platform::StreamDelegate> delegate) override;

    // ScreenContent
    std::optional<platform::PixelBuffer> picture(platform::DisplayID display, std::int64_t width,
                                                 std::int64_t height) override;

private:
    CaptureWorld& world_;
    std::shared_ptr<Threads> threads_;
    std::mutex mutex_;
    std::unique_ptr<WorkerQueue> requests_; // the shareable-content requests, made on first use
};

} // namespace veluna::sim
