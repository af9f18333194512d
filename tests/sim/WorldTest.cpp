/*
 * Checks the simulated display world through the display-service connections it hands out, where
 * each connection plays the part of one process. Most tests build a fresh world, connect one or
 * more processes, change something through a configuration or directly on the world as if hardware
 * had changed, and then read the result back through a connection. Destroying a connection stands
 * for the end of its process, which undoes app-only changes and removes the virtual displays it
 * owned. Events are delivered on another thread, so a test calls flushEvents() before it looks at
 * what a callback recorded. Power changes can be held, landed by hand or driven by a manual clock,
 * which keeps the tests free of real waiting.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "core/ManualScheduler.h"
#include "core/UUIDText.h"
#include "sim/IccProfile.h"
#include "sim/World.h"
#include "support/Modes.h"
#include "support/PrivateWorld.h"
#include "support/TemporaryFolder.h"

using namespace veluna;
using namespace veluna::platform;
using veluna::sim::World;
using veluna::test::modeWithID;
using veluna::test::testWorld;

namespace {

// These IDs hold while the displays stay plugged in. After unplug and replug a display answers
// under a new ID, so code that goes on past a replug must use the ID that replug() returns.
constexpr DisplayID kPanel = 1, kLeft = 2, kRight = 3;
// The world's hardware operations (unplug, replug, rotation, changes that do not stick) take
// UUIDs, because a UUID survives reconnection and an ID does not.
const std::string kLeftUUID = "22222222-0000-4000-8000-000000000002";
const std::string kRightUUID = "33333333-0000-4000-8000-000000000003";

// Runs one configuration of the given steps; returns the completion's code (or the first error).
template <class Steps>
ErrorCode configure(DisplayServices& s, Steps steps, ConfigureOption option = ConfigureOption::forSession) {
    // A refused begin is reported before any step runs, so the steps can rely on a valid
    // configuration.
    auto c = s.beginConfiguration();
    if (!c) return c.error();
    // There is no cancel on this path because a failing step has already cancelled the
    // configuration, as AnErrorCancelsTheWholeConfiguration checks. Steps can chain calls with "if
    // (auto e = ...) return e" because success is zero.
    if (ErrorCode e = steps(*c); e != kErrorSuccess) return e;
    return s.completeConfiguration(*c, option);
}

// Records every reconfiguration event with the thread it arrived on.
struct Recorder {
    struct Event {
        DisplayID display;
        std::uint32_t flags;
        std::thread::id thread;
    };
    // Guards events, which the delivery thread appends to while the test thread reads or clears
    // it.
    std::mutex mutex;
    std::vector<Event> events;
    // The returned callable keeps a pointer to this recorder, so the recorder has to outlive the
    // last delivery to it.
    ReconfigurationCallback callback() {
        return [this](DisplayID d, std::uint32_t f) {
            std::lock_guard lock(mutex);
            events.push_back({d, f, std::this_thread::get_id()});
        };
    }
    // Merges the flags of a display's events into one mask, so the order and number of events are
    // lost: a begin event followed by a moved event gives both bits. The result is 0 when no event
    // named the display.
    std::uint32_t flagsFor(DisplayID d) {
        std::lock_guard lock(mutex);
        std::uint32_t all = 0;
        for (const auto& e : events)
            if (e.display == d) all |= e.flags;
        return all;
    }
    // Call it after flushEvents(); otherwise an event still on its way from an earlier change is
    // recorded after the clear and counted with the next one.
    void clear() {
        std::lock_guard lock(mutex);
        events.clear();
    }
};

// Vendor and product are fixed, so the serial alone decides the UUID, and two calls with the same
// serial describe the same virtual display. The 3840 x 2160 maximum decides which modes can be
// offered at 2x: 1920 x 1080 just fits, 2560 x 1440 does not.
VirtualDisplayDescriptor descriptor(std::uint32_t serial, std::string name = "Left Monitor (Veluna)") {
    VirtualDisplayDescriptor d;
    d.name = std::move(name);
    d.vendorID = 0x5645;
    d.productID = 0x4C55;
    d.serialNumber = serial;
    d.sizeInMillimeters = {600, 340};
    d.maxPixelsWide = 3840;
    d.maxPixelsHigh = 2160;
    return d;
}

} // namespace

// Reads the untouched test world back through the query calls; the positions, sizes and mode IDs
// seen here are the starting point for the arithmetic in the later tests.
TEST(World, QueriesFollowTheWorldFile) {
    auto world = testWorld();
    auto app = world->connect();
    DisplayServices& s = *app;
    EXPECT_EQ(s.onlineDisplayList().value(), (std::vector<DisplayID>{kPanel, kLeft, kRight}));
    EXPECT_TRUE(s.isBuiltin(kPanel));
    EXPECT_FALSE(s.isBuiltin(kLeft));
    EXPECT_TRUE(s.isMain(kPanel));
    EXPECT_EQ(s.bounds(kPanel), (Rect{0, 0, 1440, 900}));
    // Left begins at x = 1440, exactly where the 1440 wide panel ends, so the two touch.
    EXPECT_EQ(s.bounds(kLeft), (Rect{1440, 0, 2560, 1440}));
    // Bounds are in points and this is in pixels: the panel's current mode has 2880 pixels for
    // 1440 points.
    EXPECT_EQ(s.pixelsWide(kPanel), 2880);
    EXPECT_EQ(s.uuid(kLeft), kLeftUUID);
    EXPECT_EQ(s.serialNumber(kLeft), 9u);
    EXPECT_EQ(s.screenSize(kLeft), (SizeMM{600, 340}));
    auto modes = s.allModes(kPanel).value();
    ASSERT_EQ(modes.size(), 3u);
    EXPECT_EQ(modes[0].ioFlags & kModeNativeFlag, kModeNativeFlag);
    // The current mode is the second in the list although the first carries the native flag, so
    // neither list position nor that flag tells which mode is running.
    EXPECT_EQ(s.currentMode(kPanel), modes[1]);
    // An unknown ID gives an empty rectangle from bounds(), while the UUID and mode queries report
    // it by returning no value.
    EXPECT_EQ(s.bounds(99), Rect{});
    EXPECT_FALSE(s.uuid(99).has_value());
    EXPECT_FALSE(s.allModes(99).has_value());

    auto screens = app->screens();
    ASSERT_EQ(screens.size(), 3u);
    EXPECT_EQ(screens[0].screenNumber, kPanel); // the main display's screen comes first
    EXPECT_EQ(screens[0].localizedName, "Panel");
    EXPECT_EQ(screens[1].frame, s.bounds(kLeft));
    // The frame of this screen starts at y = 0, so the visible part leaves out the first 24
    // points.
    EXPECT_EQ(screens[1].visibleFrame.y, 24);
}

TEST(World, MainDisplayStaysAtZeroAfterEveryConfiguration) {
    auto world = testWorld();
    auto app = world->connect();
    DisplayServices& s = *app;
    // Moving the main display away shifts the whole arrangement back.
    ASSERT_EQ(configure(s, [&](ConfigRef c) { return s.configureDisplayOrigin(c, kPanel, 100, 50); }),
              kErrorSuccess);
    EXPECT_EQ(s.bounds(kPanel).x, 0);
    // The request put the panel at (100, 50). Shifting everything by (-100, -50) returns it to the
    // origin and takes Left from (1440, 0) to (1340, -50).
    EXPECT_EQ(s.bounds(kLeft).x, 1340);
    EXPECT_EQ(s.bounds(kLeft).y, -50);
    EXPECT_TRUE(s.isMain(kPanel));
    // A display placed at (0, 0) becomes main.
    ASSERT_EQ(configure(s,
                        [&](ConfigRef c) {
                            // Both displays are placed in one configuration: Left takes the origin
                            // and the panel goes to -1440, its own width, so that it ends where
                            // Left begins.
                            if (auto e = s.configureDisplayOrigin(c, kLeft, 0, 0)) return e;
                            return s.configureDisplayOrigin(c, kPanel, -1440, 0);
                        }),
              kErrorSuccess);
    EXPECT_TRUE(s.isMain(kLeft));
    EXPECT_FALSE(s.isMain(kPanel));
    // The screen list is reordered too, since the main display's screen leads it.
    EXPECT_EQ(app->screens().front().screenNumber, kLeft);
}

// Panel | Left | Right touch in a row (0, 1440, 4000): a display that changes size keeps its
// neighbours against it, as the system closes the arrangement after a change.
TEST(World, DisplaysThatTouchedStillTouchAfterAChangeOfSize) {
    auto world = testWorld();
    auto app = world->connect();
    DisplayServices& s = *app;
    // Looks the mode up at the time of the call, by the display's own mode ID, and changes nothing
    // but that display's mode. Any movement of a neighbour therefore comes from the world and not
    // from the request.
    auto setMode = [&](DisplayID id, std::int32_t mode,
                       ConfigureOption option = ConfigureOption::forSession) {
        return configure(
            s, [&](ConfigRef c) { return s.configureDisplayWithDisplayMode(c, id, modeWithID(s, id, mode)); },
            option);
    };
    // Left edges in the order panel, Left, Right, read afresh through the first connection on each
    // call.
    auto xs = [&] { return std::array{s.bounds(kPanel).x, s.bounds(kLeft).x, s.bounds(kRight).x}; };
    using Xs = std::array<double, 3>;

    Recorder events;
    auto token = s.registerReconfigurationCallback(events.callback());
    ASSERT_EQ(setMode(kLeft, 11), kErrorSuccess); // 2560 -> 1920 wide
    // Left now ends at 1440 + 1920 = 3360, and Right is pulled in to that edge.
    EXPECT_EQ(xs(), (Xs{0, 1440, 3360}));
    // Without this wait the check below could run before the delivery thread has handed over the
    // event.
    world->flushEvents();
    // Right was not named in the configuration, yet it is reported as moved because closing the
    // gap changed its origin.
    EXPECT_EQ(events.flagsFor(kRight) & kDisplayMovedFlag, kDisplayMovedFlag);
    s.removeReconfigurationCallback(token);
    ASSERT_EQ(setMode(kLeft, 10), kErrorSuccess); // and back: no overlap either
    // Left ends at 1440 + 2560 = 4000 again, so Right has to move out by the 640 it had moved in.
    EXPECT_EQ(xs(), (Xs{0, 1440, 4000}));
    ASSERT_EQ(setMode(kPanel, 1), kErrorSuccess); // the main display grows: both move on
    // Panel mode 1 is 2880 wide: Left starts at 2880 and Right at 2880 + 2560 = 5440.
    EXPECT_EQ(xs(), (Xs{0, 2880, 5440}));
    ASSERT_EQ(setMode(kPanel, 2), kErrorSuccess);
    EXPECT_EQ(xs(), (Xs{0, 1440, 4000}));
    world->setRotation(kLeftUUID, 90); // 1440 wide, 2560 high
    // Rotation swaps Left's width and height, so it ends at 1440 + 1440 = 2880. The rule holds for
    // a change made by the hardware as well as for a configuration.
    EXPECT_EQ(xs(), (Xs{0, 1440, 2880}));
    world->setRotation(kLeftUUID, 0);
    EXPECT_EQ(xs(), (Xs{0, 1440, 4000}));

    // An app-only change: the neighbour goes back when the process ends and its change is undone.
    {
        // A second process makes the change; the end of this block destroys its connection and so
        // undoes it.
        auto other = world->connect();
        ASSERT_EQ(configure(
                      *other,
                      [&](ConfigRef c) {
                          return other->configureDisplayWithDisplayMode(c, kLeft,
                                                                        modeWithID(*other, kLeft, 11));
                      },
                      ConfigureOption::forAppOnly),
                  kErrorSuccess);
        // The app-only change is visible here through the first connection: app-only limits how
        // long a change lasts, not who sees it.
        EXPECT_EQ(xs(), (Xs{0, 1440, 3360}));
    }
    EXPECT_EQ(xs(), (Xs{0, 1440, 4000}));

    // An origin the change sets holds; a display that touched nothing stays where it is.
    ASSERT_EQ(configure(s,
                        [&](ConfigRef c) {
                            if (auto e =
                                    s.configureDisplayWithDisplayMode(c, kLeft, modeWithID(s, kLeft, 11)))
                                return e;
                            // With Left at 1920 wide, closing up would put Right at 3360. Naming
                            // its origin in the same configuration overrides that.
                            return s.configureDisplayOrigin(c, kRight, 4200, 0);
                        }),
              kErrorSuccess);
    EXPECT_EQ(xs(), (Xs{0, 1440, 4200}));
    ASSERT_EQ(setMode(kLeft, 10), kErrorSuccess);
    // Before this change Left ended at 3360, which left a gap of 840 before Right, so the two were
    // not neighbours. Growing Left to end at 4000 still leaves 200 free, and Right stays at 4200.
    EXPECT_EQ(xs(), (Xs{0, 1440, 4200}));
}

TEST(World, AnErrorCancelsTheWholeConfiguration) {
    auto world = testWorld();
    auto app = world->connect();
    DisplayServices& s = *app;
    auto c = s.beginConfiguration().value();
    // This step is valid and is accepted; the check of the current mode further down shows that it
    // is thrown away with the rest.
    EXPECT_EQ(s.configureDisplayWithDisplayMode(c, kLeft, modeWithID(s, kLeft, 11)), kErrorSuccess);
    // A mode that belongs to the panel is refused for Left, and the refusal cancels the whole
    // configuration.
    EXPECT_EQ(s.configureDisplayWithDisplayMode(c, kLeft, modeWithID(s, kPanel, 1)), kErrorIllegalArgument);
    EXPECT_EQ(s.configureDisplayOrigin(c, kRight, 5000, 0), kErrorIllegalArgument); // already cancelled
    EXPECT_EQ(s.completeConfiguration(c, ConfigureOption::forSession), kErrorIllegalArgument);
    // Cancelling a configuration that an error has already cancelled still succeeds, so a caller
    // may cancel on its error path without asking what state it is in.
    EXPECT_EQ(s.cancelConfiguration(c), kErrorSuccess);
    // Left still runs mode 10, so the accepted switch to mode 11 never took effect.
    EXPECT_EQ(s.currentMode(kLeft)->ioDisplayModeID, 10);

    // Mirroring oneself, onto an unknown display, or onto a display that mirrors another fails.
    EXPECT_EQ(configure(s, [&](ConfigRef c) { return s.configureDisplayMirrorOfDisplay(c, kLeft, kLeft); }),
              kErrorIllegalArgument);
    EXPECT_EQ(configure(s, [&](ConfigRef c) { return s.configureDisplayMirrorOfDisplay(c, kLeft, 42); }),
              kErrorIllegalArgument);
    // Another identity cannot complete or cancel my configuration.
    auto other = world->connect();
    auto mine = s.beginConfiguration().value();
    // The refusal must leave the configuration open for its owner, which the next call relies on.
    EXPECT_EQ(other->completeConfiguration(mine, ConfigureOption::forSession), kErrorIllegalArgument);
    // A configuration without any steps completes successfully.
    EXPECT_EQ(s.completeConfiguration(mine, ConfigureOption::forSession), kErrorSuccess);
}

TEST(World, ModeHandlesStayUsableAfterReconnection) {
    auto world = testWorld();
    auto app = world->connect();
    DisplayServices& s = *app;
    // Taken before the display goes away, so the handle was obtained under the old ID.
    DisplayMode handle = modeWithID(s, kLeft, 11);
    ASSERT_TRUE(world->unplug(kLeftUUID));
    EXPECT_FALSE(s.isOnline(kLeft));
    EXPECT_FALSE(s.uuid(kLeft).has_value());
    auto id = world->replug(kLeftUUID).value();
    EXPECT_NE(id, kLeft); // a new ID, the same UUID
    EXPECT_EQ(s.uuid(id), kLeftUUID);
    // Passes the old handle together with the new ID; the world accepts the pair because it is
    // still the same display.
    EXPECT_EQ(configure(s, [&](ConfigRef c) { return s.configureDisplayWithDisplayMode(c, id, handle); }),
              kErrorSuccess);
    EXPECT_EQ(s.currentMode(id)->width, 1920);
    // The mode read back carries the new ID, not the one the handle was obtained under.
    EXPECT_EQ(s.currentMode(id)->displayID, id);
}

TEST(World, MirroredDisplayHasNoScreenAndSharesItsMastersOrigin) {
    auto world = testWorld();
    auto app = world->connect();
    DisplayServices& s = *app;
    ASSERT_EQ(configure(s, [&](ConfigRef c) { return s.configureDisplayMirrorOfDisplay(c, kRight, kLeft); }),
              kErrorSuccess);
    EXPECT_EQ(s.mirrorsDisplay(kRight), kLeft);
    // The master reports no display that it mirrors. To find out that it takes part in mirroring,
    // a caller needs isInMirrorSet(), which is true for both ends.
    EXPECT_EQ(s.mirrorsDisplay(kLeft), kNullDisplay);
    EXPECT_TRUE(s.isInMirrorSet(kLeft));
    EXPECT_TRUE(s.isInMirrorSet(kRight));
    EXPECT_FALSE(s.isInMirrorSet(kPanel));
    // The mirror takes over Left's origin (1440, 0) but not Left's size of 2560 x 1440.
    EXPECT_EQ(s.bounds(kRight), (Rect{1440, 0, 1920, 1080}));
    auto screens = app->screens();
    EXPECT_EQ(screens.size(), 2u);
    EXPECT_TRUE(std::none_of(screens.begin(), screens.end(),
                             [](const Screen& x) { return x.screenNumber == kRight; }));
    EXPECT_EQ(s.onlineDisplayList()->size(), 3u); // mirrors stay online
    // Passing 0 as the master ends the mirroring, and Right gets its screen back.
    ASSERT_EQ(configure(s, [&](ConfigRef c) { return s.configureDisplayMirrorOfDisplay(c, kRight, 0); }),
              kErrorSuccess);
    EXPECT_FALSE(s.isInMirrorSet(kLeft));
    EXPECT_EQ(app->screens().size(), 3u);
}

// Mixes app-only and session changes from two processes, then ends one of them and checks through
// the other what is left.
TEST(World, AppOnlyChangesEndWithTheirProcessSessionChangesStay) {
    auto world = testWorld();
    auto app = world->connect();
    auto helper = world->connect();
    DisplayServices& s = *app;
    // Saved before any change, so that the whole mode can be compared after the undo and not just
    // its ID.
    const auto full = s.currentMode(kLeft).value();
    auto small = modeWithID(s, kLeft, 11);
    auto fullRange = OutputFormat{8, 1, 0, 0};
    ASSERT_EQ(configure(
                  s,
                  [&](ConfigRef c) {
                      if (auto e = s.configureDisplayWithDisplayMode(c, kLeft, small)) return e;
                      // The output format is set in the same app-only configuration as the mode,
                      // so both have to be undone together.
                      return app->configureOutputMode(c, kLeft, fullRange);
                  },
                  ConfigureOption::forAppOnly),
              kErrorSuccess);
    ASSERT_EQ(configure(
                  s,
                  [&](ConfigRef c) {
                      return s.configureDisplayWithDisplayMode(c, kRight, modeWithID(s, kRight, 21));
                  },
                  ConfigureOption::forAppOnly),
              kErrorSuccess);
    // A session change of the same display outlives the process: kRight is restored by the helper.
    ASSERT_EQ(configure(*helper,
                        [&](ConfigRef c) {
                            return helper->configureDisplayWithDisplayMode(c, kRight,
                                                                           modeWithID(*helper, kRight, 20));
                        }),
              kErrorSuccess);
    // Uses the default option, which is for the session, although the same process also holds
    // app-only changes.
    ASSERT_EQ(configure(s, [&](ConfigRef c) { return s.configureDisplayMirrorOfDisplay(c, kRight, kPanel); }),
              kErrorSuccess);
    EXPECT_EQ(s.currentMode(kLeft)->width, 1920);
    // Format 0 is active while the change holds; after the undo the active index in mode 10 is 1.
    EXPECT_EQ(app->outputModes(kLeft, 11, 8)->activeIndex, 0);

    // The reference s points into this connection, so from here on the queries go through the
    // helper.
    app.reset(); // the application process ends
    EXPECT_EQ(helper->currentMode(kLeft), full);
    EXPECT_EQ(helper->outputModes(kLeft, 10, 8)->activeIndex, 1);
    // The application had put Right in mode 21 for itself, and the helper then chose 20 for the
    // session. The end of the application must leave that later choice in place.
    EXPECT_EQ(helper->currentMode(kRight)->ioDisplayModeID, 20);
    EXPECT_EQ(helper->mirrorsDisplay(kRight), kPanel); // mirroring was for the session
}

TEST(World, VirtualDisplaysBelongToTheirCreator) {
    auto world = testWorld();
    auto app = world->connect();
    auto helper = world->connect();
    Recorder recorder;
    app->registerReconfigurationCallback(recorder.callback());
    auto id = helper->createVirtualDisplay(descriptor(77)).value();
    // The display is online before any settings have been applied to it.
    EXPECT_TRUE(app->isOnline(id)); // online for every process at once
    EXPECT_EQ(app->uuid(id), World::virtualUUID(0x5645, 0x4C55, 77));
    EXPECT_NE(World::virtualUUID(0x5645, 0x4C55, 77), World::virtualUUID(0x5645, 0x4C55, 78));
    EXPECT_TRUE(isUUIDText(*app->uuid(id), UUIDLetters::upperCase));

    // With the 2x flag each mode is offered at twice its pixels, plus its 1x duplicate; a mode
    // whose 2x size exceeds the maximum pixels is offered at 1x only.
    VirtualDisplaySettings settings{1, {{1920, 1080, 60}, {1280, 720, 60}, {2560, 1440, 60}}};
    // The same ID and settings succeed for the helper on the next line, so it is the caller that
    // is refused here and not the request.
    EXPECT_FALSE(app->applySettings(id, settings)); // not the owner
    ASSERT_TRUE(helper->applySettings(id, settings));
    std::vector<std::tuple<std::int64_t, std::int64_t>> pixels;
    auto modes = app->allModes(id).value();
    for (const auto& m : modes)
        pixels.emplace_back(m.pixelWidth, m.pixelHeight);
    // 1920 x 1080 doubles to 3840 x 2160, exactly the maximum, and is followed by its 1x copy.
    // 1280 x 720 gives 2560 x 1440 and its 1x copy. 2560 x 1440 would need 5120 x 2880, so it
    // appears once. That makes five modes out of three, and the same pixel size can occur twice.
    EXPECT_EQ(pixels, (std::vector<std::tuple<std::int64_t, std::int64_t>>{
                          {3840, 2160}, {1920, 1080}, {2560, 1440}, {1280, 720}, {2560, 1440}}));
    // The first mode in the list becomes the current one when settings are applied.
    EXPECT_EQ(app->currentMode(id)->pixelWidth, 3840);
    EXPECT_EQ(app->screens().back().localizedName, "Left Monitor (Veluna)");

    // The application mirrors the monitor onto it; the helper ends.
    ASSERT_EQ(
        configure(*app, [&](ConfigRef c) { return app->configureDisplayMirrorOfDisplay(c, kLeft, id); }),
        kErrorSuccess);
    EXPECT_FALSE(app->removeVirtualDisplay(id)); // only the owner removes it
    // Drains the events of the creation and the mirroring before the clear, so that what is
    // recorded afterwards comes from the helper's end.
    world->flushEvents();
    recorder.clear();
    helper.reset();
    world->flushEvents();
    EXPECT_FALSE(app->isOnline(id));
    // Left was mirroring the display that vanished, so the world must release it instead of
    // leaving it tied to an ID that is gone.
    EXPECT_EQ(app->mirrorsDisplay(kLeft), kNullDisplay);
    // Left has its own screen again, which brings the count back to the three physical displays.
    EXPECT_EQ(app->screens().size(), 3u);
    EXPECT_EQ(recorder.flagsFor(id) & kDisplayRemoveFlag, kDisplayRemoveFlag);
    EXPECT_EQ(recorder.flagsFor(kLeft) & kDisplayUnMirrorFlag, kDisplayUnMirrorFlag);
}

// Right stands apart, so that a change of Left's size moves no neighbour (and raises no more events).
void standApart(DisplayServices& s) {
    // Left ends at 1440 + 2560 = 4000, so 4200 leaves a gap of 200. A failed ASSERT here returns
    // from this function only; the calling test carries on.
    ASSERT_EQ(configure(s, [&](ConfigRef c) { return s.configureDisplayOrigin(c, kRight, 4200, 0); }),
              kErrorSuccess);
}

TEST(World, EventsArriveOnAnotherThreadAfterTheChange) {
    auto world = testWorld();
    auto app = world->connect();
    standApart(*app);
    // Delivers the events of the setup before the callback is registered, so that they are not
    // counted below.
    world->flushEvents();
    ManualScheduler scheduler;
    std::vector<std::pair<DisplayID, std::uint32_t>> seen;
    std::vector<std::int64_t> widthsSeen;
    std::thread::id callbackThread;
    // Like engine code: the callback only posts to the main queue.
    app->registerReconfigurationCallback([&, s = app.get()](DisplayID d, std::uint32_t f) {
        callbackThread = std::this_thread::get_id();
        // The query is made from inside the callback, so the world has to answer queries while it
        // is delivering an event.
        auto width = s->bounds(kLeft).width; // the change is already applied
        // The values are copied into the task, which runs in runUntilIdle() below. That way seen
        // and widthsSeen are not touched by the delivery thread and need no lock.
        scheduler.post([&, d, f, width] {
            seen.emplace_back(d, f);
            widthsSeen.push_back(width);
        });
    });
    ASSERT_EQ(configure(*app,
                        [&](ConfigRef c) {
                            return app->configureDisplayWithDisplayMode(c, kLeft,
                                                                        modeWithID(*app, kLeft, 11));
                        }),
              kErrorSuccess);
    // Flush first, then run the scheduler: the callbacks are what fill its queue, and in the other
    // order it could still be empty.
    world->flushEvents();
    scheduler.runUntilIdle();
    EXPECT_NE(callbackThread, std::this_thread::get_id());
    // Exactly two events, because Right stands apart and the panel is not affected by Left's size.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], (std::pair{kLeft, kDisplayBeginConfigurationFlag}));
    EXPECT_EQ(seen[1], (std::pair{kLeft, kDisplaySetModeFlag}));
    // Even the begin event sees the new width of 1920, so a callback cannot use it to read the
    // state from before the change.
    EXPECT_EQ(widthsSeen, (std::vector<std::int64_t>{1920, 1920}));
}

TEST(World, EventFlagsForEachKindOfChange) {
    auto world = testWorld();
    auto app = world->connect();
    Recorder r;
    auto token = app->registerReconfigurationCallback(r.callback());
    // Flushes on both sides of the change: the first flush and the clear drop earlier events, and
    // the second makes sure those of this change have arrived before the flags are read.
    auto step = [&](auto change) {
        world->flushEvents();
        r.clear();
        change();
        world->flushEvents();
    };
    step([&] {
        configure(*app, [&](ConfigRef c) { return app->configureDisplayOrigin(c, kRight, 4000, 100); });
    });
    // Compared as a whole and not masked, so any extra flag for a plain move would fail the test.
    EXPECT_EQ(r.flagsFor(kRight), kDisplayBeginConfigurationFlag | kDisplayMovedFlag);
    step([&] {
        configure(*app, [&](ConfigRef c) { return app->configureDisplayMirrorOfDisplay(c, kRight, kLeft); });
    });
    // Checks the mirror bit alone, which leaves room for other flags that come with the change.
    EXPECT_EQ(r.flagsFor(kRight) & kDisplayMirrorFlag, kDisplayMirrorFlag);
    step([&] { world->unplug(kRightUUID); });
    EXPECT_EQ(r.flagsFor(kRight), kDisplayBeginConfigurationFlag | kDisplayRemoveFlag);
    DisplayID back = 0;
    step([&] { back = world->replug(kRightUUID).value(); });
    // The added display is reported under the ID that replug() returned, not under kRight.
    EXPECT_EQ(r.flagsFor(back), kDisplayBeginConfigurationFlag | kDisplayAddFlag);
    // Power changes land later, with enabled/disabled flags.
    world->holdPowerChanges(true);
    step([&] {
        configure(*app, [&](ConfigRef c) { return app->configureDisplayEnabled(c, kLeft, false); });
        // Has to happen inside the step, since the events of a held power change are due when it
        // lands and not when the configuration completes.
        world->landPowerChanges();
    });
    // Turning a display off is reported as a removal as well, so a listener that watches only for
    // removal notices it too.
    EXPECT_EQ(r.flagsFor(kLeft), kDisplayBeginConfigurationFlag | kDisplayDisabledFlag | kDisplayRemoveFlag);
    step([&] {
        configure(*app, [&](ConfigRef c) { return app->configureDisplayEnabled(c, kLeft, true); });
        world->landPowerChanges();
    });
    // Left comes back under the same ID after power off and on, unlike a display that was
    // unplugged.
    EXPECT_EQ(r.flagsFor(kLeft), kDisplayBeginConfigurationFlag | kDisplayEnabledFlag | kDisplayAddFlag);
    // After removal the callback is not called again.
    app->removeReconfigurationCallback(token);
    // Right is known as back since its replug, so that is the ID looked up below. The step clears
    // the recorder first, and 0 therefore means that nothing was delivered.
    step([&] { world->unplug(kRightUUID); });
    EXPECT_EQ(r.flagsFor(back), 0u);
}

TEST(World, PowerChangesLandLateAndKeepTheDisplayKnown) {
    auto world = testWorld();
    world->holdPowerChanges(true);
    auto app = world->connect();
    ASSERT_EQ(configure(*app, [&](ConfigRef c) { return app->configureDisplayEnabled(c, kLeft, false); }),
              kErrorSuccess);
    // The configuration has succeeded, yet the display is still online: success means that the
    // change was accepted, not that it has landed.
    EXPECT_TRUE(app->isOnline(kLeft)); // not yet
    // Returns how many waiting changes landed.
    EXPECT_EQ(world->landPowerChanges(), 1);
    EXPECT_FALSE(app->isOnline(kLeft));
    EXPECT_EQ(app->onlineDisplayList().value(), (std::vector<DisplayID>{kPanel, kRight}));
    // displayList() includes a display that is switched off, while onlineDisplayList() leaves it
    // out. The argument caps the length of the result, as the call with 1 further down shows.
    EXPECT_EQ(app->displayList(128).value(), (std::vector<DisplayID>{kPanel, kLeft, kRight}));
    EXPECT_EQ(app->uuid(kLeft), kLeftUUID); // known but off: UUID and numbers still answer
    EXPECT_EQ(app->serialNumber(kLeft), 9u);
    // The UUID and serial still answer, but a display that is off has no place in the arrangement.
    EXPECT_EQ(app->bounds(kLeft), Rect{});
    EXPECT_EQ(app->displayList(1).value().size(), 1u);
    // Power outlives the process that changed it.
    app.reset();
    auto next = world->connect();
    EXPECT_FALSE(next->isOnline(kLeft));
    ASSERT_EQ(configure(*next, [&](ConfigRef c) { return next->configureDisplayEnabled(c, kLeft, true); }),
              kErrorSuccess);
    // The hold set at the start of the test belongs to the world and outlives the first process,
    // so this change too must be landed by hand.
    world->landPowerChanges();
    EXPECT_TRUE(next->isOnline(kLeft));
}

TEST(World, PowerLandsByItselfAfterItsDelay) {
    ManualScheduler clock;
    // Power changes are timed by the manual clock, so no real time passes. The clock is declared
    // before the world that keeps its address and is therefore destroyed after it.
    auto world = testWorld(World::Options{.powerDelay = seconds(0.3), .powerClock = &clock});
    auto app = world->connect();
    ASSERT_EQ(configure(*app, [&](ConfigRef c) { return app->configureDisplayEnabled(c, kRight, false); }),
              kErrorSuccess);
    clock.advance(seconds(0.29));
    EXPECT_TRUE(app->isOnline(kRight));
    // 0.29 and 0.01 together make up the delay of 0.3 seconds, so the change lands when the delay
    // is reached and not before.
    clock.advance(seconds(0.01));
    EXPECT_FALSE(app->isOnline(kRight));
    // A held change waits past its time and lands as soon as it is let go.
    world->holdPowerChanges(true);
    ASSERT_EQ(configure(*app, [&](ConfigRef c) { return app->configureDisplayEnabled(c, kRight, true); }),
              kErrorSuccess);
    // Well past the delay of 0.3 seconds, but the hold keeps the change waiting.
    clock.advance(seconds(1));
    EXPECT_FALSE(app->isOnline(kRight));
    // Letting go lands the overdue change within this call; the clock is not advanced again.
    world->holdPowerChanges(false);
    EXPECT_TRUE(app->isOnline(kRight));
}

// Arrangements of a virtual display are stored under its UUID: the same monitor's virtual display
// must get the same UUID in every process and every version.
TEST(World, AVirtualDisplaysUUIDIsFixedByVendorProductAndSerial) {
    // A literal is needed here: comparing two calls would still pass after a change to the way the
    // UUID is derived.
    EXPECT_EQ(World::virtualUUID(0x5645, 0x4C55, 77), "3C41D3B5-5985-506F-AD10-9121BD3932B4");
    auto uuid = World::virtualUUID(0x5645, 0x4C55, 9);
    EXPECT_TRUE(isUUIDText(uuid, UUIDLetters::upperCase));
    // Position 14 is the first character of the third group (8 + 1 + 4 + 1), where a UUID keeps
    // its version digit.
    EXPECT_EQ(uuid.substr(14, 1), "5"); // a name-based UUID
    // Each of these two checks changes one input, first the product and then the vendor, so that
    // neither can drop out of the derivation unnoticed.
    EXPECT_NE(uuid, World::virtualUUID(0x5645, 0x4C56, 9));
    EXPECT_NE(uuid, World::virtualUUID(0x5646, 0x4C55, 9));
}

// Covers both kinds of fault the world offers: failNext() runs out after a number of calls, while
// the refuse and not-sticking switches stay on until they are turned off.
TEST(World, FaultInjection) {
    auto world = testWorld();
    auto app = world->connect();
    DisplayServices& s = *app;
    world->failNext(World::Step::begin, kErrorFailure);
    EXPECT_EQ(s.beginConfiguration().error(), kErrorFailure);
    EXPECT_TRUE(s.beginConfiguration().has_value()); // once

    // An error code that the other checks here do not expect shows that the injected value itself
    // reaches the caller.
    world->failNext(World::Step::configure, 1004);
    EXPECT_EQ(configure(s, [&](ConfigRef c) { return s.configureDisplayOrigin(c, kRight, 4000, 10); }), 1004);
    EXPECT_EQ(s.bounds(kRight).y, 0);

    // The last argument is the number of failures; without it one call fails, as the begin case
    // above shows.
    world->failNext(World::Step::complete, 1010, 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(configure(s, [&](ConfigRef c) { return s.configureDisplayOrigin(c, kRight, 4000, 10); }),
                  1010);
    // A failed completion must leave the arrangement as it was, even though the step before it
    // succeeded.
    EXPECT_EQ(s.bounds(kRight).y, 0);

    world->failNext(World::Step::onlineList, kErrorFailure);
    EXPECT_FALSE(s.onlineDisplayList().has_value());

    // A change that does not stick reports success.
    world->setNotSticking(kRightUUID, true);
    EXPECT_EQ(configure(s, [&](ConfigRef c) { return s.configureDisplayMirrorOfDisplay(c, kRight, kLeft); }),
              kErrorSuccess);
    // The caller was told of success, so code that needs the mirroring has to read the state back
    // to notice that it did not happen.
    EXPECT_EQ(s.mirrorsDisplay(kRight), kNullDisplay);
    world->setNotSticking(kRightUUID, false);

    world->refuseVirtualDisplayCreation(true);
    EXPECT_FALSE(app->createVirtualDisplay(descriptor(5)).has_value());
    world->refuseVirtualDisplayCreation(false);
    auto id = app->createVirtualDisplay(descriptor(5)).value();
    world->refuseVirtualDisplaySettings(true);
    EXPECT_FALSE(app->applySettings(id, {1, {{1280, 720, 60}}}));
    world->refuseVirtualDisplaySettings(false);
    // The refusal left the display usable: the same settings on the same ID succeed once the
    // switch is off.
    EXPECT_TRUE(app->applySettings(id, {1, {{1280, 720, 60}}}));
    EXPECT_TRUE(app->removeVirtualDisplay(id));
    EXPECT_FALSE(app->isOnline(id));
}

TEST(World, SleepAndWake) {
    auto world = testWorld();
    auto app = world->connect();
    Recorder r;
    app->registerReconfigurationCallback(r.callback());
    world->sleep();
    // A sleeping display is still online but no longer active, so the two queries must not be used
    // in place of each other.
    EXPECT_FALSE(app->isActive(kLeft));
    EXPECT_TRUE(app->isOnline(kLeft));
    world->wake();
    world->flushEvents();
    EXPECT_TRUE(app->isActive(kLeft));
    // The recorder is not cleared between sleep and wake, so removal and addition show up
    // together. Both carry kLeft, because waking keeps the ID.
    EXPECT_EQ(r.flagsFor(kLeft), kDisplayBeginConfigurationFlag | kDisplayRemoveFlag | kDisplayAddFlag);
    EXPECT_EQ(r.flagsFor(kPanel), 0u); // the built-in panel is not enumerated again
}

TEST(World, OutputFormatsAndColourProfiles) {
    auto world = testWorld();
    auto app = world->connect();
    EXPECT_EQ(app->outputModeCount(kLeft, 10).value(), 2);
    EXPECT_EQ(app->outputModes(kLeft, 10, 1)->formats.size(), 1u);
    // Only one format was asked for, so -1 says that the active one is not among those returned,
    // not that none is active.
    EXPECT_EQ(app->outputModes(kLeft, 10, 1)->activeIndex, -1); // the active one lies beyond the capacity
    EXPECT_EQ(app->outputModeCount(kPanel, 1).value(), 0);      // built-in panels have none
    // A mode the display does not have gives an error, whereas the panel above gives a valid count
    // of 0.
    EXPECT_FALSE(app->outputModeCount(kLeft, 99).has_value());
    EXPECT_EQ(configure(*app,
                        [&](ConfigRef c) {
                            // Left does not offer this format, so the step is refused and nothing
                            // is applied.
                            return app->configureOutputMode(c, kLeft, {12, 1, 0, 0});
                        }),
              kErrorIllegalArgument);

    // Saved before the custom profile is set, to compare with once that profile has been removed.
    const auto factory = app->colorSpaceICCData(kLeft).value();
    EXPECT_EQ(app->deviceInfo(kLeftUUID)->factory.size(), 1u);
    test::TemporaryFolder folder;
    auto path = folder.path() / "profile.icc";
    const Bytes custom = sim::makeDisplayProfile("Custom", platform::kSRGBPrimaries);
    // The stream is a temporary, so the file is closed and complete at the end of this statement,
    // before its path is handed to the world.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(custom.data()), std::streamsize(custom.size()));
    EXPECT_TRUE(app->setCustomProfiles(kLeftUUID, {{"1", path.string()}}));
    // The query returns the bytes of the file, so they can be compared directly with the profile
    // that was written.
    EXPECT_EQ(app->colorSpaceICCData(kLeft), custom);
    EXPECT_EQ(app->deviceInfo(kLeftUUID)->custom.at("1"), path.string());
    // A key without a path removes that custom profile.
    EXPECT_TRUE(app->setCustomProfiles(kLeftUUID, {{"1", std::nullopt}}));
    EXPECT_EQ(app->colorSpaceICCData(kLeft), factory); // the factory profile applies again
    EXPECT_FALSE(app->setCustomProfiles(kLeftUUID, {{"1", path.string() + ".absent"}}));
    // The file exists this time; it is the unknown device that is refused.
    EXPECT_FALSE(app->setCustomProfiles("00000000-0000-0000-0000-000000000000", {{"1", path.string()}}));
}

// Lets one process query without pause while another keeps changing modes. The loop makes no
// checks because the answers depend on timing; the test is about both sides running through
// without a crash or a data race.
TEST(World, QueriesAreSafeWhileAnotherThreadConfigures) {
    auto world = testWorld();
    auto app = world->connect();
    auto reader = world->connect();
    std::atomic<bool> done = false;
    std::thread hardware([&] {
        while (!done) {
            // A failed query counts as an empty list, so the thread just tries again.
            for (DisplayID d : reader->onlineDisplayList().value_or(std::vector<DisplayID>{})) {
                (void)reader->uuid(d);
                (void)reader->serialNumber(d);
                (void)reader->isOnline(d);
            }
        }
    });
    for (int i = 0; i < 200; ++i) {
        // Even rounds choose mode 11 and odd rounds mode 10. The last round is 199, which is odd,
        // so the final mode is 10.
        auto mode = modeWithID(*app, kLeft, i % 2 ? 10 : 11);
        configure(*app, [&](ConfigRef c) { return app->configureDisplayWithDisplayMode(c, kLeft, mode); });
    }
    // Must come before the join, since the thread runs until it sees the flag.
    done = true;
    hardware.join();
    EXPECT_EQ(app->currentMode(kLeft)->ioDisplayModeID, 10);
}

TEST(World, MirrorSetsHaveOneLevel) {
    auto world = testWorld();
    auto app = world->connect();
    DisplayServices& s = *app;
    // kRight joins kLeft, then kLeft joins the panel: both end up mirroring the panel.
    ASSERT_EQ(configure(s,
                        [&](ConfigRef c) {
                            // The second step makes Right's master a mirror itself, so Right has
                            // to be passed on to the panel.
                            if (auto e = s.configureDisplayMirrorOfDisplay(c, kRight, kLeft)) return e;
                            return s.configureDisplayMirrorOfDisplay(c, kLeft, kPanel);
                        }),
              kErrorSuccess);
    EXPECT_EQ(s.mirrorsDisplay(kLeft), kPanel);
    EXPECT_EQ(s.mirrorsDisplay(kRight), kPanel);
    // The other order gives the same set.
    ASSERT_EQ(configure(s,
                        [&](ConfigRef c) {
                            // Both mirrors are ended first, so that the second order starts from
                            // displays that mirror nothing.
                            if (auto e = s.configureDisplayMirrorOfDisplay(c, kLeft, 0)) return e;
                            return s.configureDisplayMirrorOfDisplay(c, kRight, 0);
                        }),
              kErrorSuccess);
    ASSERT_EQ(configure(s,
                        [&](ConfigRef c) {
                            if (auto e = s.configureDisplayMirrorOfDisplay(c, kLeft, kPanel)) return e;
                            // Left already mirrors the panel within this configuration, so asking
                            // for Left as the master resolves to the panel.
                            return s.configureDisplayMirrorOfDisplay(c, kRight, kLeft);
                        }),
              kErrorSuccess);
    EXPECT_EQ(s.mirrorsDisplay(kLeft), kPanel);
    EXPECT_EQ(s.mirrorsDisplay(kRight), kPanel);
    // Two of the three displays are mirrors and have no screen, which leaves the panel's.
    EXPECT_EQ(app->screens().size(), 1u);
}

// The end of a process undoes its app-only changes. This test makes sure that such an undo does
// not reach a later display that happens to have the same UUID.
TEST(World, AnAppOnlyChangeOfARemovedVirtualDisplayIsForgotten) {
    auto world = testWorld();
    auto app = world->connect();
    auto helper = world->connect();
    VirtualDisplaySettings settings{1, {{1920, 1080, 60}, {1280, 720, 60}}};
    auto first = helper->createVirtualDisplay(descriptor(9)).value();
    // The 2x flag turns these two modes into four, so mode 4 exists on this first display.
    ASSERT_TRUE(helper->applySettings(first, settings));
    // The helper runs mode 4 for the session; the application then switches it for itself only.
    ASSERT_EQ(configure(*helper,
                        [&](ConfigRef c) {
                            return helper->configureDisplayWithDisplayMode(c, first,
                                                                           modeWithID(*helper, first, 4));
                        }),
              kErrorSuccess);
    ASSERT_EQ(configure(
                  *app,
                  [&](ConfigRef c) {
                      return app->configureDisplayWithDisplayMode(c, first, modeWithID(*app, first, 3));
                  },
                  ConfigureOption::forAppOnly),
              kErrorSuccess);
    // Removes the first display while the application still holds its app-only change, whose undo
    // would be a return to mode 4.
    helper.reset();
    // The same monitor's virtual display comes back (same UUID) under a new helper.
    auto again = world->connect();
    auto second = again->createVirtualDisplay(descriptor(9)).value();
    // One mode with the 2x flag gives just two entries, 3200 x 1800 and 1600 x 900.
    ASSERT_TRUE(again->applySettings(second, {1, {{1600, 900, 60}}}));
    EXPECT_EQ(again->uuid(second), World::virtualUUID(0x5645, 0x4C55, 9));
    app.reset(); // nothing of the first display's record may reach the second (it has no mode 4)
    ASSERT_TRUE(again->currentMode(second).has_value());
    EXPECT_EQ(again->currentMode(second)->ioDisplayModeID, 1);
    // The 2x form of 1600 x 900 is still running, twice 1600 pixels wide.
    EXPECT_EQ(again->currentMode(second)->pixelWidth, 3200);
}

namespace {
// Reads four bytes with the most significant first, as ICC profiles store numbers: 00 00 02 0C
// gives 524. Access through at() makes a truncated profile throw instead of reading past its end.
std::uint32_t be32(const Bytes& b, std::size_t at) {
    return std::uint32_t(b.at(at)) << 24 | std::uint32_t(b.at(at + 1)) << 16 |
           std::uint32_t(b.at(at + 2)) << 8 | b.at(at + 3);
}
// The (x, y) of an XYZ tag, read the way a profile parser reads it.
std::pair<double, double> chromaticity(const Bytes& icc, const char* tag) {
    // An ICC profile has a header of 128 bytes, then the number of tags, then the tag table from
    // byte 132.
    for (std::uint32_t i = 0, n = be32(icc, 128); i < n; ++i) {
        // A table entry takes 12 bytes: the tag's name, the offset of its data and the size of its
        // data. Entry 2, for example, starts at 132 + 24 = 156.
        std::size_t entry = 132 + 12 * i;
        if (std::string(icc.begin() + entry, icc.begin() + entry + 4) != tag) continue;
        // The offset counts from the start of the profile, not from the end of the table.
        std::size_t at = be32(icc, entry + 4);
        EXPECT_EQ(std::string(icc.begin() + at, icc.begin() + at + 4), "XYZ ");
        // The values are signed fixed-point numbers with 16 fraction bits, so 0x00010000 is 1.0.
        // The cast to a signed type keeps negative values negative.
        auto v = [&](std::size_t o) { return static_cast<std::int32_t>(be32(icc, at + o)) / 65536.0; };
        // The data starts with a four-byte type name and four reserved bytes, which puts X at 8, Y
        // at 12 and Z at 16.
        double sum = v(8) + v(12) + v(16);
        // Dividing by the sum removes the brightness, so colours stored at any scale compare with
        // plain (x, y) primaries.
        return {v(8) / sum, v(12) / sum};
    }
    // Marks the test as failed without ending it; the caller goes on with (0, 0).
    ADD_FAILURE() << "no tag " << tag;
    return {};
}
} // namespace

TEST(World, FactoryProfilesCarryTheDisplaysPrimaries) {
    // Two displays side by side: the first names its primaries, and the second switches its
    // factory profile off.
    auto spec = sim::parseWorld(R"({"displays":[
      {"id":1,"uuid":"11111111-0000-4000-8000-000000000001","name":"Wide Gamut","vendor":1,"model":2,"serial":3,
       "sizeInMillimeters":[10,20],"origin":{"x":0,"y":0},"currentMode":1,
       "modes":[{"ioModeID":1,"width":100,"height":50,"pixelWidth":100,"pixelHeight":50,"refreshRate":60}],
       "primaries":{"red":{"x":0.68,"y":0.32},"green":{"x":0.265,"y":0.69},"blue":{"x":0.15,"y":0.06},
                    "white":{"x":0.3127,"y":0.329}}},
      {"id":2,"uuid":"11111111-0000-4000-8000-000000000002","name":"No Profile","vendor":1,"model":2,"serial":4,
       "sizeInMillimeters":[10,20],"origin":{"x":100,"y":0},"currentMode":1,"factoryProfile":false,
       "modes":[{"ioModeID":1,"width":100,"height":50,"pixelWidth":100,"pixelHeight":50,"refreshRate":60}]}]})",
                                "inline");
    ASSERT_TRUE(spec.has_value()) << spec.error();
    World world(std::move(*spec));
    auto app = world.connect();
    auto icc = app->colorSpaceICCData(1).value();
    // The first field of the header holds the size of the whole profile, so it must match the
    // number of bytes returned.
    EXPECT_EQ(be32(icc, 0), icc.size());
    EXPECT_EQ(std::string(icc.begin() + 16, icc.begin() + 20), "RGB ");
    EXPECT_EQ(std::string(icc.begin() + 36, icc.begin() + 40), "acsp");
    struct Case {
        const char* tag;
        double x, y;
    };
    for (auto c : {Case{"rXYZ", 0.68, 0.32}, Case{"gXYZ", 0.265, 0.69}, Case{"bXYZ", 0.15, 0.06},
                   Case{"wtpt", 0.3127, 0.329}}) {
        auto [x, y] = chromaticity(icc, c.tag);
        // The stored fixed-point values are rounded in steps of 1/65536, about 0.000015, so the
        // result can be close to the input but not exactly equal.
        EXPECT_NEAR(x, c.x, 1e-4) << c.tag;
        EXPECT_NEAR(y, c.y, 1e-4) << c.tag;
    }
    // A display without a profile gives no value instead of a substitute, yet its device entry
    // still exists, with an empty factory list.
    EXPECT_FALSE(app->colorSpaceICCData(2).has_value());
    EXPECT_TRUE(app->deviceInfo("11111111-0000-4000-8000-000000000002")->factory.empty());
    // A virtual display's profile follows its descriptor.
    auto d = descriptor(1);
    d.redPrimary = {0.64, 0.33};
    d.greenPrimary = {0.3, 0.6};
    d.bluePrimary = {0.15, 0.06};
    d.whitePoint = {0.3127, 0.329};
    auto id = app->createVirtualDisplay(d).value();
    ASSERT_TRUE(app->applySettings(id, {1, {{100, 50, 60}}}));
    EXPECT_NEAR(chromaticity(app->colorSpaceICCData(id).value(), "rXYZ").first, 0.64, 1e-4);
}

// Ends a process again and again just as events for it may be on their way, and checks that its
// callback is not entered after the connection has been destroyed.
TEST(World, NoCallbackRunsOnceItsProcessHasEnded) {
    constexpr int kRounds = 50;
    auto world = testWorld();
    auto app = world->connect();
    // Otherwise Right would move with Left's size, and the count of two events per round at the
    // end would not hold.
    standApart(*app);
    world->flushEvents();
    std::atomic<int> seenByApp = 0;
    app->registerReconfigurationCallback([&](DisplayID, std::uint32_t) { ++seenByApp; });
    // One counter per round, so a late call is charged to the process that had already ended. They
    // are atomic because the delivery thread increments them.
    std::array<std::atomic<int>, kRounds> calls{};
    std::array<int, kRounds> callsAtEnd{};
    for (int round = 0; round < kRounds; ++round) {
        auto helper = world->connect();
        // The address of the counter is copied into the callback, since round will have moved on
        // by the time a late call could arrive.
        helper->registerReconfigurationCallback([c = &calls[round]](DisplayID, std::uint32_t) { ++*c; });
        // Left starts in mode 10 and round 0 picks 11, so the alternation makes each round a real
        // change of mode.
        auto mode = modeWithID(*app, kLeft, round % 2 ? 10 : 11);
        configure(*app, [&](ConfigRef c) { return app->configureDisplayWithDisplayMode(c, kLeft, mode); });
        helper.reset(); // may race the delivery of that burst
        // Depending on the race the helper has seen none, some or all of the burst, and any of
        // these is fine. What counts is that the number no longer grows once reset() has returned.
        callsAtEnd[round] = calls[round];
    }
    // Gives events still waiting their chance to be delivered, so that a wrong late call would
    // show up in the counters before they are compared.
    world->flushEvents();
    // 50 rounds with two events each give 100, so ending the helpers took nothing away from the
    // process that lives on.
    EXPECT_EQ(seenByApp, 2 * kRounds); // every burst was delivered: begin and mode set
    for (int round = 0; round < kRounds; ++round)
        EXPECT_EQ(calls[round], callsAtEnd[round]) << "round " << round;
}
