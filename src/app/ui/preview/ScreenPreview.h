#pragma once
// The live preview: what one display (the source) shows, captured as it happens and shown in a
// floating window, the same in grayscale, or filling the screen of another display.
//
// One long-lived object, on the main thread. An attempt to open runs in steps that resume on the
// main thread (the permission, the shareable content, the stream, its start, the window); each
// step checks the attempt's token, which every `open` and every `finish` replaces, so a step that
// resumes after the preview was finished (or opened anew) does nothing. Every failure ends in
// `finish` with its message, which reaches the caller's stop handler exactly once.
//
// Frames are decoded on the output's queue; the main thread only takes the finished frame from
// the renderer. A stream's stop with an error comes on any thread and is acted on, on the main
// thread, only while that stream is still the current one; the output lives until the stream's
// stop completion has run, which also removes it.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QUuid>

#include "app/controller/ControllerParts.h"
#include "app/ui/preview/PreviewOutput.h"
#include "veluna/platform/Platform.h"
#include "veluna/platform/Scheduler.h"

namespace veluna::preview {

// The longer side brought down to at most 1920, the other scaled in whole numbers; both even and
// at least 2.
struct CaptureSize {
    std::int64_t width = 0, height = 0;
    bool operator==(const CaptureSize&) const = default;
};
CaptureSize captureSize(std::int64_t width, std::int64_t height);
// A floating window's content: 400 wide, as high as the source's proportions ask, at most 460; at
// least 180 × 110.
platform::Rect floatingContent(double width, double height);

// The preview window as the preview drives it. Destroying it closes it without a word to the
// preview (its will-close handler is not called).
class PreviewWindow {
public:
    virtual ~PreviewWindow() = default;
    virtual void setTitle(const std::string& title) = 0;
    virtual platform::Rect frame() const = 0;
    virtual void setFrame(const platform::Rect& frame) = 0;
};

struct PreviewWindowRequest {
    bool fullScreen = false; // borderless at the frame, above everything on its screen
    platform::DisplayID screen = 0;
    platform::Rect frame; // global points
    std::shared_ptr<PreviewRenderer> renderer;
};

class PreviewWindows {
public:
    virtual ~PreviewWindows() = default;
    // Shows a window made key and in front; `willClose` runs on the main thread when the user
    // closes it (its close button, Escape).
    virtual std::unique_ptr<PreviewWindow> open(const PreviewWindowRequest& request,
                                                std::function<void()> willClose) = 0;
};

class ScreenPreview final : public veluna::ScreenPreview {
public:
    ScreenPreview(const platform::Platform& system, Scheduler& scheduler, PreviewWindows& windows);
    ~ScreenPreview() override;
    ScreenPreview(const ScreenPreview&) = delete;
    ScreenPreview& operator=(const ScreenPreview&) = delete;

    void open(DisplayID source, const std::string& title, PreviewStyle style, StopHandler onStop) override;
    bool active() const override { return stream || opening; }
    void finish(const std::optional<std::string>& message) override;
    void updateDestination() override;
    void retitle() override;

    // The window's will-close: the user closed it.
    void windowWillClose();
    // The capture service stopped a stream (any thread).
    void streamDidStop(std::uint64_t streamSerial, const std::string& error);

    // The current output (for the benchmark and the tests), or none.
    const std::shared_ptr<PreviewOutput>& currentOutput() const { return output; }
    bool hasWindow() const { return window != nullptr; }
    const std::optional<std::uint32_t>& destination() const { return destinationID; }
    // Which stream is the current one (each stream made gets the next number).
    std::uint64_t streamSerial() const { return streamSerial_; }

private:
    class StopRelay;
    struct Attempt {
        QUuid token;
        DisplayID source = 0;
        std::string title;
        PreviewStyle style;
    };
    void withContent(const Attempt& attempt,
                     const std::expected<platform::ShareableContent, std::string>& content);
    void afterStart(const Attempt& attempt, const std::shared_ptr<platform::CaptureStream>& started,
                    const platform::ShareableDisplay& display,
                    const std::optional<platform::Screen>& destination,
                    const std::optional<std::string>& error);
    std::optional<platform::Screen> screenOf(DisplayID display) const;

    const platform::Platform& system_;
    Scheduler& scheduler_;
    PreviewWindows& windows_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0); // queued steps hold it weakly

    // The Part's state, in its order.
    std::shared_ptr<platform::CaptureStream> stream;
    std::unique_ptr<PreviewWindow> window;
    std::function<std::string()> localizedTitle;
    std::shared_ptr<PreviewOutput> output;
    bool opening = false;
    QUuid token = QUuid::createUuid();
    std::optional<std::uint32_t> destinationID;
    StopHandler onStop;

    std::uint64_t streamSerial_ = 0; // which stream is `stream`: a stale stop is told by it
    std::shared_ptr<StopRelay> relay_;
};

} // namespace veluna::preview
