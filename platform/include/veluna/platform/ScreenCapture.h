#pragma once
// Screen capture: the permission to record the screen, the content that can be shared (displays,
// running applications, their windows), a filter for one display, and streams whose frames arrive
// on a serial queue of the caller's choosing.
//
// Threads are the system's: the shareable-content, start and stop completions and a stream's stop
// with an error run on any thread, so a handler only queues work for its own. A stream holds its
// outputs until they are removed and hands each frame to its output's queue; the delegate is held
// weakly, so an owner that is gone hears nothing.

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "veluna/platform/DisplayTypes.h"
#include "veluna/platform/Scheduler.h"

namespace veluna::platform {

using ProcessID = std::int64_t;

struct ShareableDisplay {
    DisplayID displayID = 0;
    std::int64_t width = 0; // points
    std::int64_t height = 0;
    bool operator==(const ShareableDisplay&) const = default;
};

struct ShareableApplication {
    ProcessID processID = 0;
    std::string applicationName;
    bool operator==(const ShareableApplication&) const = default;
};

struct ShareableWindow {
    std::uint32_t windowID = 0;
    ProcessID owningProcessID = 0;
    DisplayID display = 0;
    Rect frame; // global points
    std::string title;
    bool operator==(const ShareableWindow&) const = default;
};

struct ShareableContent {
    std::vector<ShareableDisplay> displays;
    std::vector<ShareableApplication> applications;
    std::vector<ShareableWindow> windows;
    bool operator==(const ShareableContent&) const = default;
};

// One display, less the windows of the excluded applications, except the excepted windows.
struct ContentFilter {
    DisplayID display = 0;
    std::vector<ProcessID> excludedApplications;
    std::vector<std::uint32_t> exceptingWindows;
    bool operator==(const ContentFilter&) const = default;
};

// 'BGRA': four bytes a pixel, blue first, alpha last.
inline constexpr std::uint32_t kPixelFormat32BGRA = 0x42475241;

struct StreamConfiguration {
    std::int64_t width = 0; // pixels of each frame
    std::int64_t height = 0;
    Duration minimumFrameInterval = seconds(1.0 / 60);
    std::int32_t queueDepth = 3; // frames handed out and not yet returned, at most
    std::uint32_t pixelFormat = kPixelFormat32BGRA;
    bool showsCursor = true;
    bool operator==(const StreamConfiguration&) const = default;
};

// A frame's picture: rows of `width` BGRA pixels, top row first.
struct PixelBuffer {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t pixelFormat = kPixelFormat32BGRA;
    std::vector<std::uint8_t> bytes; // width × height × 4
    std::int64_t bytesPerRow() const { return width * 4; }
};

// The frame status of a sample's attachments.
enum class FrameStatus : std::int64_t {
    complete = 0,
    idle = 1,
    blank = 2,
    suspended = 3,
    started = 4,
    stopped = 5
};

struct SampleAttachments {
    std::optional<std::int64_t> status; // a `FrameStatus` raw value; none: no status given
};

struct SampleBuffer {
    bool valid = true;
    std::shared_ptr<const PixelBuffer> imageBuffer; // none: a buffer without a picture
    std::vector<SampleAttachments> attachments;
    Duration duration{};
    Duration presentationTime{};
};

enum class StreamOutputType : std::uint8_t { screen, audio };

class CaptureStream;

// Receives frames on the queue it was added with.
class StreamOutput {
public:
    virtual ~StreamOutput() = default;
    virtual void stream(CaptureStream& stream, const SampleBuffer& buffer, StreamOutputType type) = 0;
};

class StreamDelegate {
public:
    virtual ~StreamDelegate() = default;
    // The system stopped the stream (any thread); the error's text for the user.
    virtual void stream(CaptureStream& stream, const std::string& didStopWithError) = 0;
};

using CaptureCompletion = std::function<void(const std::optional<std::string>& error)>;

class CaptureStream {
public:
    virtual ~CaptureStream() = default;
    // Fails at once with an error text; frames then arrive on `queue`.
    virtual std::optional<std::string> addStreamOutput(std::shared_ptr<StreamOutput> output,
                                                       StreamOutputType type,
                                                       std::shared_ptr<SerialQueue> queue) = 0;
    virtual std::optional<std::string> removeStreamOutput(const StreamOutput& output,
                                                          StreamOutputType type) = 0;
    // Both complete on any thread, with an error text or none. No frame is handed out after the
    // stop completion has begun; frames already queued still run.
    virtual void startCapture(CaptureCompletion completion) = 0;
    virtual void stopCapture(CaptureCompletion completion) = 0;
};

class ScreenCapture {
public:
    virtual ~ScreenCapture() = default;
    // Whether this process may record the screen, without asking.
    virtual bool preflightScreenCaptureAccess() = 0;
    // Asks for it (the system may ask the user); whether it is granted now.
    virtual bool requestScreenCaptureAccess() = 0;
    virtual void
    shareableContent(bool excludingDesktopWindows, bool onScreenWindowsOnly,
                     std::function<void(std::expected<ShareableContent, std::string>)> completion) = 0;
    virtual std::shared_ptr<CaptureStream> makeStream(const ContentFilter& filter,
                                                      const StreamConfiguration& configuration,
                                                      std::weak_ptr<StreamDelegate> delegate) = 0;
};

// What each display shows, as the system composes it for a person to see (its wallpaper, menu bar
// and windows): the simulated Mac's desk draws its panes with it. A Mac shows its screens itself,
// so there the service is absent.
class ScreenContent {
public:
    virtual ~ScreenContent() = default;
    // The display's picture scaled to width × height; none for a display that shows nothing.
    virtual std::optional<PixelBuffer> picture(DisplayID display, std::int64_t width,
                                               std::int64_t height) = 0;
};

} // namespace veluna::platform
