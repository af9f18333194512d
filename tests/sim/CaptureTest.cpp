// Screen capture on the simulated Mac, over the socket as the application reaches it: the world's
// permission, the content every process shares, and streams whose frames are drawn from the scene
// the filter lets through.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include <unistd.h>

#include "core/WorkerQueue.h"
#include "support/PrivateWorld.h"

using namespace veluna;
using namespace veluna::platform;
using namespace std::chrono_literals;
using Permission = sim::world::CaptureTable::Permission;

namespace {

constexpr ProcessID kClock = 5000001; // tests/sim/worlds/two-monitors.json
constexpr DisplayID kLeftMonitor = 2; // 2560 × 1440, the clock window at (800, 400), 960 × 480

// Waits (without a time limit a test would assert) for what other threads hand over.
template <class T> class Inbox {
public:
    // Notified under the lock: the waiter may destroy the inbox as soon as it sees the item.
    void put(T value) {
        std::lock_guard lock(mutex_);
        items_.push_back(std::move(value));
        changed_.notify_all();
    }
    // The first `n` items, once they are there (none after a minute: the test fails).
    std::vector<T> wait(std::size_t n) {
        // Returns a copy of everything received so far and removes nothing, so counts add up over
        // the inbox's life: a second callback is awaited with wait(2). wait(0) returns at once,
        // and after a timeout the list may hold fewer than n items.
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, 60s, [&] { return items_.size() >= n; });
        return items_;
    }

private:
    // Guards items_, which callbacks fill from other threads while the test reads it.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<T> items_;
};

// Keeps each buffer it is handed, so a test can look at early frames after later ones have come.
struct Frames final : StreamOutput {
    Inbox<SampleBuffer> inbox;
    void stream(CaptureStream&, const SampleBuffer& buffer, StreamOutputType) override { inbox.put(buffer); }
};
struct Stops final : StreamDelegate {
    Inbox<std::string> inbox;
    void stream(CaptureStream&, const std::string& error) override { inbox.put(error); }
};

ContentFilter filter(DisplayID display, std::vector<ProcessID> excluded = {}) {
    ContentFilter f;
    f.display = display;
    f.excludedApplications = std::move(excluded);
    return f;
}
StreamConfiguration configuration(std::int64_t width, std::int64_t height) {
    StreamConfiguration c;
    c.width = width;
    c.height = height;
    // At least a thirtieth of a second between frames, so at most 30 a second.
    c.minimumFrameInterval = seconds(1.0 / 30);
    return c;
}

std::array<std::uint8_t, 3> rgbAt(const PixelBuffer& p, std::int64_t x, std::int64_t y) {
    // Pixels are four bytes with blue first, and rows follow each other without padding. In a
    // picture 640 wide, the point (202, 108) starts at byte (108 × 640 + 202) × 4 = 277288. The
    // point must lie inside the picture, as nothing checks it here.
    const auto* px = p.bytes.data() + (y * p.width + x) * 4;
    return {px[2], px[1], px[0]};
}

class Capture : public ::testing::Test {
protected:
    // Each call opens a connection of its own. A failure is recorded without ending the test, and
    // the caller gets null.
    std::unique_ptr<sim::Client> connect() {
        auto c = served.connect();
        if (!c) ADD_FAILURE() << c.error();
        return c ? std::move(*c) : nullptr;
    }
    ShareableContent content(ScreenCapture& capture) {
        Inbox<std::expected<ShareableContent, std::string>> got;
        capture.shareableContent(false, true, [&](auto result) { got.put(std::move(result)); });
        // The callback writes into a local inbox, so this must wait for it before returning. If
        // nothing comes within the minute, at(0) throws and the test fails.
        auto result = got.wait(1).at(0);
        // The error text is read only when the expectation fails, which is the one case where the
        // result holds an error.
        EXPECT_TRUE(result.has_value()) << result.error();
        return result.value_or(ShareableContent{});
    }

    // The order of these members matters: each of the next three is initialised from the one
    // before it or from the server, and in reverse order the client goes before the server it
    // talks to.
    test::PrivateWorld served;
    sim::World& world = served.world();
    std::unique_ptr<sim::Client> app = connect();
    ScreenCapture& capture = *app->platform().capture;
    std::shared_ptr<WorkerQueue> queue = std::make_shared<WorkerQueue>("local.veluna.preview");
};

TEST_F(Capture, ThePermissionIsTheWorldsAndARequestGrantsOnlyWhereTheUserWouldAllow) {
    struct Case {
        Permission state;
        bool before, requested, after;
    };
    for (const auto& c : std::vector<Case>{{Permission::granted, true, true, true},
                                           {Permission::denied, false, false, false},
                                           {Permission::grantedOnRequest, false, true, true}}) {
        world.setCapturePermission(c.state);
        // Asked before the request, which may itself change the state: under grantedOnRequest this
        // is false, the request returns true, and a new connection then sees true.
        EXPECT_EQ(capture.preflightScreenCaptureAccess(), c.before);
        EXPECT_EQ(capture.requestScreenCaptureAccess(), c.requested);
        // Another process sees the same system.
        EXPECT_EQ(connect()->platform().capture->preflightScreenCaptureAccess(), c.after);
    }
}

TEST_F(Capture, ShareableContentListsEveryProcesssDisplaysAndTheRunningApplications) {
    world.setCapturePermission(Permission::granted);
    // A display hosted by another process (as a helper child hosts one) is shared too.
    auto helper = connect();
    VirtualDisplayDescriptor descriptor;
    descriptor.name = "Hosted";
    descriptor.vendorID = 1;
    descriptor.productID = 2;
    descriptor.serialNumber = 3;
    descriptor.maxPixelsWide = 1600;
    descriptor.maxPixelsHigh = 1000;
    // The display belongs to this connection and lasts only as long as it does, so `helper` has to
    // live until the content has been listed.
    auto hosted = helper->platform().virtualDisplays->createVirtualDisplay(descriptor);
    ASSERT_TRUE(hosted);
    // The display gets its one mode here. With hiDPI off a point is a pixel, so its size is listed
    // as 1600 × 1000.
    ASSERT_TRUE(helper->platform().virtualDisplays->applySettings(*hosted,
                                                                  {.hiDPI = 0, .modes = {{1600, 1000, 60}}}));

    const auto shared = content(capture);
    auto display = std::ranges::find(shared.displays, *hosted, &ShareableDisplay::displayID);
    ASSERT_NE(display, shared.displays.end());
    EXPECT_EQ(display->width, 1600);
    EXPECT_EQ(display->height, 1000);
    auto monitor = std::ranges::find(shared.displays, kLeftMonitor, &ShareableDisplay::displayID);
    ASSERT_NE(monitor, shared.displays.end());
    EXPECT_EQ(monitor->width, 2560);
    EXPECT_EQ(monitor->height, 1440);
    // This process once (both connections are its), and the world's clock.
    EXPECT_EQ(
        std::ranges::count(shared.applications, ProcessID(::getpid()), &ShareableApplication::processID), 1);
    EXPECT_EQ(std::ranges::count(shared.applications, kClock, &ShareableApplication::processID), 1);
    ASSERT_EQ(shared.windows.size(), 1u);
    // Window frames are in global coordinates: the monitor begins at x = 1440 and the window 800
    // further right, at 2240.
    EXPECT_EQ(shared.windows[0].frame, (Rect{1440 + 800, 400, 960, 480}));

    world.failCapture(sim::world::CaptureStep::content, "The content is not available.");
    // content() expects success, so the failing call needs an inbox of its own.
    Inbox<std::expected<ShareableContent, std::string>> failed;
    capture.shareableContent(false, true, [&](auto result) { failed.put(std::move(result)); });
    EXPECT_EQ(failed.wait(1).at(0).error(), "The content is not available.");
}

TEST_F(Capture, FramesShowTheDisplayLessTheExcludedApplicationsAtTheConfiguredSize) {
    world.setCapturePermission(Permission::granted);
    // A point inside the clock's window, a little right of and below its title bar, at a quarter scale.
    const std::int64_t x = (800 + 10) / 4, y = (400 + 22 + 10) / 4;
    struct Case {
        std::vector<ProcessID> excluded;
        bool clockShown;
    };
    // Leaving out this process must not touch the clock, while leaving out the clock must change
    // the pixel at the same point. The picture is a quarter of 2560 × 1440, so that point is x =
    // 810 / 4 = 202, rounded down, and y = 432 / 4 = 108.
    for (const auto& c : std::vector<Case>{{{ProcessID(::getpid())}, true}, {{kClock}, false}}) {
        auto frames = std::make_shared<Frames>();
        auto stops = std::make_shared<Stops>();
        auto stream = capture.makeStream(filter(kLeftMonitor, c.excluded), configuration(640, 360), stops);
        // The output is attached before the start, so that the first frame, whose status is
        // checked below, is not missed.
        ASSERT_EQ(stream->addStreamOutput(frames, StreamOutputType::screen, queue), std::nullopt);
        Inbox<std::optional<std::string>> started, stopped;
        stream->startCapture([&](const auto& e) { started.put(e); });
        EXPECT_EQ(started.wait(1).at(0), std::nullopt);
        const auto got = frames->inbox.wait(3);
        // Stops the test before the indexing below if the wait ran out with fewer frames.
        ASSERT_GE(got.size(), 3u);
        // The first frame says the stream started; later ones carry a complete picture.
        EXPECT_EQ(got[0].attachments.at(0).status, std::int64_t(FrameStatus::started));
        EXPECT_EQ(got[2].attachments.at(0).status, std::int64_t(FrameStatus::complete));
        const auto& picture = *got[2].imageBuffer;
        EXPECT_EQ(picture.width, 640);
        EXPECT_EQ(picture.height, 360);
        // Exactly four bytes a pixel, 921600 in all, confirms the unpadded rows that rgbAt counts
        // on.
        EXPECT_EQ(picture.bytes.size(), 640u * 360 * 4);
        // Compares a match with an expectation: with the clock left out, the pixel must be
        // anything but this colour.
        EXPECT_EQ(rgbAt(picture, x, y) == (std::array<std::uint8_t, 3>{0xFA, 0xFA, 0xFB}), c.clockShown);
        stream->stopCapture([&](const auto& e) { stopped.put(e); });
        EXPECT_EQ(stopped.wait(1).at(0), std::nullopt);
        EXPECT_EQ(stream->removeStreamOutput(*frames, StreamOutputType::screen), std::nullopt);
        // wait(0) looks without waiting: a stop the application asked for has not been reported to
        // the delegate by now.
        EXPECT_TRUE(stops->inbox.wait(0).empty());
    }
    // The world keeps what each stream asked to leave out.
    const auto filters = world.streamFilters();
    // One filter for each pass of the loop, in order and still there although both streams have
    // ended; the first is the one that left out this process.
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[0].excludedApplications, std::vector<ProcessID>{ProcessID(::getpid())});
    EXPECT_EQ(world.runningStreams(), 0u);
}

TEST_F(Capture, TheSystemStoppingAStreamTellsTheDelegateOnceAndEachStepCanFail) {
    world.setCapturePermission(Permission::granted);
    auto frames = std::make_shared<Frames>();
    auto stops = std::make_shared<Stops>();
    // Makes a new stream at each call, all of them reporting to the same delegate.
    auto make = [&] { return capture.makeStream(filter(kLeftMonitor), configuration(64, 36), stops); };
    auto stream = make();
    ASSERT_EQ(stream->addStreamOutput(frames, StreamOutputType::screen, queue), std::nullopt);
    stream->startCapture(nullptr);
    // No completion handler was given, so the first frame is the sign that the stream runs and can
    // be stopped by the system.
    frames->inbox.wait(1);
    world.stopStreams("Recording was stopped.");
    EXPECT_EQ(stops->inbox.wait(1), std::vector<std::string>{"Recording was stopped."});
    Inbox<std::optional<std::string>> stopped;
    stream->stopCapture([&](const auto& e) { stopped.put(e); });
    // Stopping a stream that the system has already stopped still completes, and without an error.
    EXPECT_EQ(stopped.wait(1).at(0), std::nullopt);
    // One item is already there, so this returns at once with all that came; a second report
    // caused by stopCapture would make it two.
    EXPECT_EQ(stops->inbox.wait(1).size(), 1u);

    world.failCapture(sim::world::CaptureStep::addOutput, "No output now.");
    // This failure comes back directly as the return value, whereas the one from startCapture
    // below arrives through its completion handler.
    EXPECT_EQ(make()->addStreamOutput(frames, StreamOutputType::screen, queue), "No output now.");
    world.failCapture(sim::world::CaptureStep::start, "Cannot start now.");
    Inbox<std::optional<std::string>> started;
    auto failing = make();
    failing->startCapture([&](const auto& e) { started.put(e); });
    EXPECT_EQ(started.wait(1).at(0), "Cannot start now.");
    failing->stopCapture([&](const auto& e) { stopped.put(e); });
    // The inbox still holds the answer from the first stream, so the second item shows that
    // stopping a stream that failed to start also calls its handler.
    EXPECT_EQ(stopped.wait(2).size(), 2u);
}

} // namespace
