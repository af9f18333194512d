// The preview's sequences against the simulated capture service: each attempt ends in exactly
// one stop (with its message, or none), late steps of a finished attempt change nothing, and the
// window follows its destination screen.
#include <gtest/gtest.h>

#include <unistd.h>

#include "engine/model/AppLanguage.h"
#include "preview/PreviewFixture.h"

using namespace veluna;
using namespace veluna::platform;
using veluna::test::PreviewRun;
using Permission = sim::world::CaptureTable::Permission;

namespace {

constexpr DisplayID kPanel = 1, kLeft = 2, kRight = 3; // tests/sim/worlds/two-monitors.json
// The simulated world unplugs a display by its UUID, while the preview and the display
// configuration take the numeric ID, so the right monitor needs both constants.
const std::string kRightUUID = "33333333-0000-4000-8000-000000000003";

using Stops = std::vector<std::optional<std::string>>;

// Each case drives a new preview through `act`, and then the full list of stops is compared, so a
// second stop fails the test as surely as a missing one. An ASSERT inside `act` leaves only that
// lambda: the comparisons after it still run.
TEST(ScreenPreview, OpeningEndsInOneStopOrAWindowWhateverComesBetween) {
    struct Case {
        const char* what;
        std::function<void(PreviewRun&)> act;
        Stops stops;
        // A running total that closing does not lower: a preview that was shown and then closed
        // still counts 1, and two previews in turn count 2.
        int windows; // opened in the end
    };
    const std::vector<Case> cases = {
        {"open while opening, then while running, changes nothing",
         [](PreviewRun& r) {
             r.open(kLeft, PreviewStyle::floating());
             // A second request must be dropped whole while one is opening or running. Its
             // callback fails the test if it is ever called, and the single stream filter below
             // shows that no capture of the right monitor was begun. The expected stops are empty
             // because the first preview is still running when they are compared.
             r.preview.open(kRight, "Other", PreviewStyle::grayscale(), [&](auto&) { ADD_FAILURE(); });
             ASSERT_TRUE(r.running());
             r.preview.open(kRight, "Other", PreviewStyle::grayscale(), [&](auto&) { ADD_FAILURE(); });
             EXPECT_EQ(r.world->streamFilters().size(), 1u);
         },
         {},
         1},
        {"no permission",
         [](PreviewRun& r) {
             // PreviewRun grants the permission in its constructor, so a case that needs another
             // answer has to set it before opening.
             r.world->setCapturePermission(Permission::denied);
             r.open(kLeft, PreviewStyle::floating());
             r.drain();
         },
         {L("请在「系统设置 → 隐私与安全性 → 屏幕与系统音频录制」允许 Veluna，再重新打开应用。")},
         0},
        {"the permission granted when asked",
         [](PreviewRun& r) {
             r.world->setCapturePermission(Permission::grantedOnRequest);
             r.open(kLeft, PreviewStyle::floating());
             ASSERT_TRUE(r.running());
         },
         {},
         1},
        {"the destination is the source",
         [](PreviewRun& r) {
             r.open(kLeft, PreviewStyle::fullScreen(kLeft));
             // No window will come, so there is no state to wait for. Draining lets late
             // completions arrive, and any of them that reported a second stop would show up in
             // the list.
             r.drain();
         },
         {L("请选择另一块仍在线的目标屏幕。")},
         0},
        {"the source is not shareable",
         [](PreviewRun& r) {
             r.open(77, PreviewStyle::floating());
             r.drain();
         },
         {L("所选屏幕已断开，或 macOS 暂时无法捕获它。")},
         0},
        {"the content fails",
         [](PreviewRun& r) {
             r.world->failCapture(sim::world::CaptureStep::content, "No content.");
             r.open(kLeft, PreviewStyle::floating());
             r.drain();
         },
         {L("无法开始屏幕捕获。%@", "No content.")},
         0},
        {"finish during the content fetch",
         [](PreviewRun& r) {
             r.open(kLeft, PreviewStyle::floating());
             // Nothing on the main queue has run since `open`, so the fetched content can only be
             // handled after this finish. The drain then delivers it to an attempt that is already
             // over, and no stream may be made from it.
             r.preview.finish(std::nullopt);
             r.drain();
             EXPECT_TRUE(r.world->streamFilters().empty());
         },
         {std::nullopt},
         0},
        {"finish during the start",
         [](PreviewRun& r) {
             r.open(kLeft, PreviewStyle::floating());
             // The state wanted here is short: the stream exists but its start has not been
             // handled. `pump` empties the queue before it looks and could run a start completion
             // posted meanwhile, which would open the window. `pumpEach` looks after each task and
             // stops in time.
             ASSERT_TRUE(r.pumpEach([&] { return !r.world->streamFilters().empty(); }));
             r.preview.finish(std::nullopt);
             r.drain();
             // The stream's thread ends on its own time, posting nothing when it does.
             EXPECT_TRUE(r.pump([&] { return r.world->runningStreams() == 0; }));
         },
         {std::nullopt},
         0},
        {"the start fails",
         [](PreviewRun& r) {
             r.world->failCapture(sim::world::CaptureStep::start, "Not now.");
             r.open(kLeft, PreviewStyle::grayscale());
             r.drain();
         },
         {L("无法开始屏幕捕获。%@", "Not now.")},
         0},
        {"the user closes the window",
         [](PreviewRun& r) {
             r.open(kLeft, PreviewStyle::floating());
             ASSERT_TRUE(r.running());
             // Calls the callback the preview handed over with its window request, as a real
             // window would on closing. The preview must be inactive at once, without the main
             // queue running; only the stream takes longer to end.
             r.windows.willClose();
             EXPECT_FALSE(r.preview.active());
             EXPECT_TRUE(r.pump([&] { return r.world->runningStreams() == 0; }));
         },
         {std::nullopt},
         1},
        {"a stale stream's stop is ignored, the current one's ends the preview",
         [](PreviewRun& r) {
             r.open(kLeft, PreviewStyle::floating());
             ASSERT_TRUE(r.running());
             // Taken while the first stream is current, to name it after it has been replaced. The
             // stop sent with it must leave the second preview active, so "Old." appears nowhere
             // in the expected stops: they hold the silent finish of the first preview and the
             // message of the second.
             const auto stale = r.preview.streamSerial();
             r.preview.finish(std::nullopt);
             r.open(kRight, PreviewStyle::floating());
             ASSERT_TRUE(r.running());
             r.preview.streamDidStop(stale, "Old.");
             EXPECT_TRUE(r.preview.active());
             r.world->stopStreams("The display went to sleep.");
             EXPECT_TRUE(r.pump([&] { return !r.preview.active(); }));
         },
         {std::nullopt, L("屏幕捕获已停止。%@", "The display went to sleep.")},
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new world for each case, so a denied permission or a failing capture step does not
        // carry over to the next.
        PreviewRun run;
        c.act(run);
        EXPECT_EQ(run.stops, c.stops);
        EXPECT_EQ(run.windows.opened, c.windows);
        // The window's destructor lowers `shown`, so this also catches a window that outlives its
        // preview or is destroyed while the preview still claims to have it.
        EXPECT_EQ(run.windows.shown, run.preview.hasWindow() ? 1 : 0);
    }
}

TEST(ScreenPreview, TheCaptureLeavesThisProcessOutAndTheWindowIsTitledAndSizedForTheStyle) {
    PreviewRun run;
    run.open(kLeft, PreviewStyle::grayscale());
    ASSERT_TRUE(run.running());
    ASSERT_EQ(run.world->streamFilters().size(), 1u);
    // Without this exclusion the preview's own window would be part of what is captured and could
    // appear inside its own picture.
    EXPECT_EQ(run.world->streamFilters()[0].excludedApplications, std::vector<ProcessID>{::getpid()});
    EXPECT_EQ(run.windows.current->title, L("灰度滤镜 · %@", "Left Monitor"));
    // 2560 × 1440 is 16:9: 400 × 225, centred on the main display (1440 × 900 at the origin).
    EXPECT_FALSE(run.windows.last.fullScreen);
    EXPECT_EQ(run.windows.last.screen, kPanel);
    // x is (1440 − 400) / 2 = 520; y is (900 − 225) / 2 = 337.5, which becomes 338.
    EXPECT_EQ(run.windows.last.frame, (platform::Rect{520, 338, 400, 225}));
    // Frames reach the renderer decoded in grey.
    run.windows.last.renderer->setTarget(QSize(160, 90));
    // Declared outside the condition because taking a frame removes it from the renderer: the one
    // that ends the wait has to be kept for the checks below.
    std::optional<QImage> shown;
    ASSERT_TRUE(run.pump([&] { return (shown = run.windows.last.renderer->takeFrame()).has_value(); }));
    EXPECT_EQ(shown->size(), QSize(160, 90));
    // Grey means one luma in all three channels: the colour 3A 5F A8, for example, becomes 92, 92,
    // 92.
    const QRgb pixel = shown->pixel(5, 60);
    EXPECT_TRUE(qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel)) << std::hex << pixel;
}

TEST(ScreenPreview, AFullScreenWindowFollowsItsDestinationAndEndsWhenItIsUnplugged) {
    PreviewRun run;
    run.open(kLeft, PreviewStyle::fullScreen(kRight));
    ASSERT_TRUE(run.running());
    // Reads the screen list anew at each call, so the same helper gives the frame before and after
    // the monitor moves. A display that is not listed gives an empty rectangle.
    const auto frameOf = [&](DisplayID d) {
        for (const auto& s : run.system.screens->screens())
            if (s.screenNumber == d) return s.frame;
        return platform::Rect{};
    };
    EXPECT_TRUE(run.windows.last.fullScreen);
    EXPECT_EQ(run.windows.last.screen, kRight);
    EXPECT_EQ(run.windows.current->frame(), frameOf(kRight));
    EXPECT_EQ(run.windows.current->title, L("屏幕预览 · %@", "Left Monitor"));

    auto& displays = *run.system.displays;
    auto config = displays.beginConfiguration();
    ASSERT_TRUE(config);
    // Moves the right monitor to y = 900, the edge of the 900 high main display. The change is
    // collected in the configuration and applied by completing it.
    ASSERT_EQ(displays.configureDisplayOrigin(*config, kRight, 0, 900), kErrorSuccess);
    ASSERT_EQ(displays.completeConfiguration(*config, ConfigureOption::forSession), kErrorSuccess);
    run.preview.updateDestination();
    EXPECT_EQ(run.windows.current->frame(), frameOf(kRight));
    // The comparison above would also hold if neither the screen nor the window had moved; the
    // number shows that the move took place.
    EXPECT_EQ(run.windows.current->frame().y, 900);

    ASSERT_TRUE(run.world->unplug(kRightUUID));
    run.preview.updateDestination();
    // Compared without running the main queue: the update itself must report the stop and drop the
    // window, while the stream may end later.
    EXPECT_EQ(run.stops, Stops{L("目标屏幕已断开，串流已停止。")});
    EXPECT_FALSE(run.preview.hasWindow());
    EXPECT_TRUE(run.pump([&] { return run.world->runningStreams() == 0; }));
}

} // namespace
