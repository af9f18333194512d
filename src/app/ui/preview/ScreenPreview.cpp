/*
 * Captures one display and drives the window that shows it, from the permission check to teardown.
 * Control runs from open through withContent to afterStart; the capture service's answers are
 * posted to the scheduler with a copy of the Attempt, which tells a late answer from a current
 * one. The stream, output and destination are stored before the capture starts and the window only
 * after it has, so finish can come at different stages and clears whatever is there.
 */
#include "app/ui/preview/ScreenPreview.h"

#include <algorithm>

#include <unistd.h>

#include "engine/model/AppLanguage.h"

namespace veluna::preview {

using namespace platform;

namespace {

constexpr std::int64_t kLongestSide = 1920;

// Odd values lose one, 1247 becoming 1246, and 1 or 0 becomes 2.
std::int64_t evenAtLeastTwo(std::int64_t v) {
    return std::max<std::int64_t>(2, v - v % 2);
}

} // namespace

// `longest` is taken before either side changes, so both are scaled by the same number: 3024 ×
// 1964 gives 1920 and 1964 * 1920 / 3024 = 1246. A square gets 1920 on both sides, and a size of
// zero ends as 2 × 2.
CaptureSize captureSize(std::int64_t width, std::int64_t height) {
    width = std::max<std::int64_t>(width, 1);
    height = std::max<std::int64_t>(height, 1);
    const std::int64_t longest = std::max(width, height);
    if (longest > kLongestSide) {
        // Whole numbers only: the shorter side is cut, never rounded up past the proportion.
        width = width == longest ? kLongestSide : width * kLongestSide / longest;
        height = height == longest ? kLongestSide : height * kLongestSide / longest;
    }
    return {evenAtLeastTwo(width), evenAtLeastTwo(height)};
}

platform::Rect floatingContent(double width, double height) {
    const double aspect = width / std::max(height, 1.0);
    // 1920 × 1080 gives a height of 225; a 1080 × 1920 portrait would ask for 711 and is held to
    // 460; a 4:1 source asks for 100 and is raised to 110. A zero width takes 460 rather than
    // dividing by zero.
    const double h = aspect > 0 ? std::min(400 / aspect, 460.0) : 460.0;
    return {0, 0, 400, std::max(h, 110.0)};
}

// The stream's delegate: it carries a stop to the main queue with the stream's serial, and does
// nothing once the preview is gone.
class ScreenPreview::StopRelay final : public StreamDelegate {
public:
    StopRelay(ScreenPreview& preview, std::uint64_t serial)
        : scheduler_(preview.scheduler_), preview_(&preview), alive_(preview.alive_), serial_(serial) {}
    void stream(CaptureStream&, const std::string& error) override {
        scheduler_.post([preview = preview_, alive = alive_, serial = serial_, error] {
            // The bare pointer is used only after the lock succeeds, on the thread the preview
            // itself lives on, so it cannot vanish in between.
            if (alive.lock()) preview->streamDidStop(serial, error);
        });
    }

private:
    Scheduler& scheduler_;
    ScreenPreview* preview_;
    std::weak_ptr<int> alive_;
    std::uint64_t serial_;
};

ScreenPreview::ScreenPreview(const Platform& system, Scheduler& scheduler, PreviewWindows& windows)
    : system_(system), scheduler_(scheduler), windows_(windows) {}

ScreenPreview::~ScreenPreview() {
    // Dropped first, so steps still queued find their weak pointer empty and leave this object
    // alone.
    alive_.reset();
    // Without a word: the caller is going away too.
    onStop = nullptr;
    finish(std::nullopt);
}

std::optional<Screen> ScreenPreview::screenOf(DisplayID display) const {
    if (!system_.screens) return std::nullopt;
    // A screen without a number never matches, so a returned screen has one; afterStart relies on
    // that.
    for (const auto& s : system_.screens->screens())
        if (s.screenNumber == display) return s;
    return std::nullopt;
}

void ScreenPreview::open(DisplayID source, const std::string& title, PreviewStyle style,
                         StopHandler stopHandler) {
    // A call while a preview is opening or running is ignored and its handler dropped; call finish
    // first to replace it.
    if (stream || opening) return;
    opening = true;
    token = QUuid::createUuid();
    const Attempt attempt{token, source, title, style};
    onStop = std::move(stopHandler);

    auto* capture = system_.capture;
    if (!capture || (!capture->preflightScreenCaptureAccess() && !capture->requestScreenCaptureAccess()))
        return finish(L("请在「系统设置 → 隐私与安全性 → 屏幕与系统音频录制」允许 Veluna，再重新打开应用。"));
    capture->shareableContent(false, true, [this, alive = std::weak_ptr(alive_), attempt](auto content) {
        scheduler_.post([this, alive, attempt, content = std::move(content)] {
            if (alive.lock()) withContent(attempt, content);
        });
    });
}

void ScreenPreview::withContent(const Attempt& attempt,
                                const std::expected<ShareableContent, std::string>& content) {
    if (!content) {
        if (token == attempt.token) finish(L("无法开始屏幕捕获。%@", content.error()));
        return;
    }
    if (token != attempt.token) return; // finished meanwhile
    const auto display = std::ranges::find(content->displays, attempt.source, &ShareableDisplay::displayID);
    if (display == content->displays.end()) return finish(L("所选屏幕已断开，或 macOS 暂时无法捕获它。"));

    // The preview window itself never appears in the picture.
    ContentFilter filter;
    filter.display = display->displayID;
    const ProcessID own = ::getpid();
    for (const auto& app : content->applications)
        if (app.processID == own) filter.excludedApplications.push_back(app.processID);

    const auto size = captureSize(display->width, display->height);
    StreamConfiguration configuration;
    configuration.width = size.width;
    configuration.height = size.height;
    configuration.minimumFrameInterval = seconds(1.0 / 30);
    configuration.queueDepth = 3;
    // Must stay this format: PreviewOutput::showable drops frames in another.
    configuration.pixelFormat = kPixelFormat32BGRA;
    configuration.showsCursor = true;

    std::optional<Screen> destination;
    if (const auto* full = std::get_if<PreviewStyle::FullScreen>(&attempt.style.value)) {
        destination = screenOf(full->destination);
        // Set while still opening, so updateDestination can end an attempt whose screen
        // disappears; finish clears it.
        destinationID = full->destination;
        if (!destination || full->destination == attempt.source)
            return finish(L("请选择另一块仍在线的目标屏幕。"));
    }

    // The new number makes a stop from an earlier stream fail the comparison in streamDidStop.
    relay_ = std::make_shared<StopRelay>(*this, ++streamSerial_);
    auto made = system_.capture->makeStream(filter, configuration, relay_);
    auto renderer = std::make_shared<PreviewRenderer>(scheduler_);
    auto receiver = std::make_shared<PreviewOutput>(renderer, attempt.style.isGrayscale(),
                                                    scheduler_.serialQueue(PreviewOutput::kQueueLabel));
    if (auto error = made->addStreamOutput(receiver, StreamOutputType::screen, receiver->queue)) {
        if (token == attempt.token) finish(L("无法开始屏幕捕获。%@", *error));
        return;
    }
    // Stored before the start, so a finish or stop during it finds the stream and ends it.
    output = receiver;
    stream = made;
    made->startCapture([this, alive = std::weak_ptr(alive_), attempt, made, display = *display,
                        destination](const std::optional<std::string>& error) {
        scheduler_.post([this, alive, attempt, made, display, destination, error] {
            if (alive.lock()) afterStart(attempt, made, display, destination, error);
        });
    });
}

void ScreenPreview::afterStart(const Attempt& attempt, const std::shared_ptr<CaptureStream>& started,
                               const ShareableDisplay& display, const std::optional<Screen>& destination,
                               const std::optional<std::string>& error) {
    if (error) {
        if (token == attempt.token) finish(L("无法开始屏幕捕获。%@", *error));
        return;
    }
    // A finish while the capture started has cleared the stream.
    if (stream != started) {
        if (token == attempt.token) opening = false;
        return;
    }
    PreviewWindowRequest request;
    request.renderer = output->renderer;
    if (destination) {
        request.fullScreen = true;
        request.screen = *destination->screenNumber;
        request.frame = destination->frame;
    } else {
        // Centred on the main display's screen, the one with the menu bar.
        platform::Rect content = floatingContent(double(display.width), double(display.height));
        const auto screens = system_.screens ? system_.screens->screens() : std::vector<Screen>{};
        if (!screens.empty()) {
            const auto& main = screens.front();
            request.screen = main.screenNumber.value_or(0);
            // On a 1440 × 900 main screen at the origin, 400 × 225 content lands at 520, 338
            // (337.5 rounded up).
            content.x = main.frame.x + std::round((main.frame.width - content.width) / 2);
            content.y = main.frame.y + std::round((main.frame.height - content.height) / 2);
        }
        request.frame = content;
    }
    const bool gray = attempt.style.isGrayscale();
    // Kept as a function, so retitle builds the text again instead of reusing the first string.
    localizedTitle = [gray, title = attempt.title] {
        return gray ? L("灰度滤镜 · %@", title) : L("屏幕预览 · %@", title);
    };
    window = windows_.open(request, [this, alive = std::weak_ptr(alive_)] {
        if (alive.lock()) windowWillClose();
    });
    if (window) window->setTitle(localizedTitle());
    if (token == attempt.token) opening = false;
}

void ScreenPreview::finish(const std::optional<std::string>& message) {
    // The order matters: the token changes first, turning steps under way stale, and the members
    // are moved out before outside code runs, so a nested finish finds nothing to end twice.
    token = QUuid::createUuid();
    opening = false;
    auto endedStream = std::exchange(stream, nullptr);
    auto endedOutput = std::exchange(output, nullptr);
    destinationID.reset();
    auto handler = std::exchange(onStop, nullptr);
    relay_.reset();
    // Closed without coming back here.
    window.reset();
    if (endedOutput) endedOutput->renderer->close();
    // The completion holds the stream and output, so both last until the stop is done and the
    // output is removed.
    if (endedStream && endedOutput)
        endedStream->stopCapture([endedStream, endedOutput](const std::optional<std::string>&) {
            // Its error is of no use: the stream is over either way.
            (void)endedStream->removeStreamOutput(*endedOutput, StreamOutputType::screen);
        });
    // Runs last, when the state is already cleared, so the handler may call open again at once.
    if (handler) handler(message);
}

void ScreenPreview::updateDestination() {
    if (!destinationID) return;
    const auto screen = screenOf(*destinationID);
    if (!screen) return finish(L("目标屏幕已断开，串流已停止。"));
    if (window && window->frame() != screen->frame) window->setFrame(screen->frame);
}

void ScreenPreview::retitle() {
    if (localizedTitle && window) window->setTitle(localizedTitle());
}

void ScreenPreview::windowWillClose() {
    window.reset();
    finish(std::nullopt);
}

void ScreenPreview::streamDidStop(std::uint64_t serial, const std::string& error) {
    // The number alone is not enough: finish clears `stream` but leaves the number, so a late stop
    // would still match.
    if (stream && serial == streamSerial_) finish(L("屏幕捕获已停止。%@", error));
}

} // namespace veluna::preview
