/*
 * Checks when the controller's reconcile pass works and when it holds back: idle with nothing
 * changed, stopped by a mode preview, prompted by a wake, and saving the arrangement once settled.
 * Tests launch the controller, let it settle, then change the world through a second connection or
 * an event and compare what the controller did. A forwarding scheduler counts posted and delayed
 * tasks, so idleness is measured.
 */
#include "controller/ControllerFixture.h"
#include "engine/model/Arrangement.h"
#include "engine/virtual/DisplayOutputColor.h"
#include "sim/Workspace.h"

using namespace veluna;
using namespace veluna::test;

namespace {

// Counts what the controller hands to the scheduler.
class CountingScheduler final : public Scheduler {
public:
    explicit CountingScheduler(Scheduler& real) : real_(real) {}
    int jobs = 0;
    void post(Task task) override {
        ++jobs;
        real_.post(std::move(task));
    }
    CancelHandle after(Duration delay, Task task) override {
        ++jobs;
        return real_.after(delay, std::move(task));
    }
    // Work placed on a serial queue goes straight to the real scheduler's queue and is not
    // counted; jobs covers post() and after() only.
    std::shared_ptr<SerialQueue> serialQueue(const std::string& label) override {
        return real_.serialQueue(label);
    }
    TimePoint now() const override { return real_.now(); }
    TimePoint continuousNow() const override { return real_.continuousNow(); }
    bool isMainThread() const override { return real_.isMainThread(); }

private:
    Scheduler& real_;
};

class Reconcile : public ControllerFixture {};

TEST_F(Reconcile, WithNothingChangingTheControllerDoesNoWork) {
    CountingScheduler counting(scheduler);
    controllerScheduler = &counting;
    DisplayPrefs prefs(true, Rung{1920, 1080});
    storePrefs(kCorvidUUID, prefs);
    launch();
    settle();
    ASSERT_TRUE(controller->hidpi().sessions().contains(kCorvid));
    // Baselines are taken after settling, so start-up work does not count. A repeating timer or
    // poll would show up as extra jobs during the 60 virtual seconds.
    const int jobs = counting.jobs, updates = recorder.updates;
    scheduler.advance(seconds(60));
    world->flushEvents();
    scheduler.runUntilIdle();
    EXPECT_EQ(counting.jobs, jobs);
    EXPECT_EQ(recorder.updates, updates);
}

TEST_F(Reconcile, APendingModePreviewHoldsThePassUntilItsDisplayLeaves) {
    launch();
    settle();
    // Stored after launch, so the next full pass would want a virtual session for Corvid; that
    // makes the empty pending list below a sign that the pass stopped early.
    storePrefs(kCorvidUUID, DisplayPrefs(true, Rung{1920, 1080}));
    ASSERT_TRUE(controller->previewNativeMode(modeWithID(kHalvard, 21), physical(kHalvard), std::nullopt));
    const int updates = recorder.updates;
    controller->reconcile();
    EXPECT_EQ(recorder.updates, updates + 1);
    EXPECT_TRUE(controller->hidpi().pending().empty()); // nothing else was reconciled

    // Losing the previewed display ends the preview, and the work that was held back then starts
    // the Corvid session.
    world->unplug(kHalvardUUID);
    settle();
    EXPECT_FALSE(controller->modePreview());
    EXPECT_TRUE(controller->hidpi().sessions().contains(kCorvid));
}

TEST_F(Reconcile, AWakeChecksTheOutputFormatOfEveryExternalOnce) {
    DisplayPrefs native(false);
    native.nativeMode = ModeSignature::make(2560, 1440, 2560, 1440, 60);
    storePrefs(kCorvidUUID, native);
    sim::Workspace machine;
    workspace = &machine;
    launch();
    settle();
    const DisplayOutputColor::Format full{10, 1, 0, 0}, limited{8, 0, 0, 0};
    EXPECT_EQ(DisplayOutputColor::current(system, kCorvid), full); // a new connection is checked

    // Another program puts the limited signal back; only a wake makes the controller look again.
    auto user = world->connect();
    auto config = user->beginConfiguration().value();
    ASSERT_EQ(user->configureOutputMode(config, kCorvid, {8, 0, 0, 0}), 0);
    ASSERT_EQ(user->completeConfiguration(config, platform::ConfigureOption::forSession), 0);
    // An ordinary pass leaves the limited format alone, which shows that the later change back
    // comes from the wake.
    controller->scheduleReconcile();
    settle();
    EXPECT_EQ(DisplayOutputColor::current(system, kCorvid), limited);
    machine.wake(*world);
    scheduler.runUntilIdle();
    // The wake first only raises this flag; the format is put back, and the flag cleared, while
    // settle() runs.
    EXPECT_TRUE(controller->needsWakeColorRestore());
    settle();
    EXPECT_FALSE(controller->needsWakeColorRestore());
    EXPECT_EQ(DisplayOutputColor::current(system, kCorvid), full);
    controller.reset(); // before the workspace it observes
}

TEST_F(Reconcile, WhileVirtualVelunaRunsSettledPassesSaveTheArrangement) {
    storePrefs(kCorvidUUID, DisplayPrefs(true, Rung{1920, 1080}));
    launch();
    settle();
    const auto& session = controller->hidpi().sessions().at(kCorvid);
    auto arranged = controller->arrangedOrigins();
    std::set<std::string> uuids;
    for (const auto& [uuid, origin] : arranged.origins)
        uuids.insert(uuid);
    EXPECT_EQ(Store(defaults).arrangement(Arrangement::topologyKey(uuids)), arranged.origins);
    auto prefs = Store(defaults).prefs(kCorvidUUID).value();
    // While the session runs, the origin kept in Corvid's preferences is that of its virtual
    // display, not of the monitor itself.
    auto virtualFrame = frame(session.virtualID);
    EXPECT_EQ(prefs.originX, std::int64_t(virtualFrame.origin.x));
    EXPECT_EQ(prefs.originY, std::int64_t(virtualFrame.origin.y));

    // Another program moves a monitor; when the set of displays is next new to the controller,
    // the stored arrangement comes back.
    const auto halvard = frame(kHalvard).origin;
    auto user = world->connect();
    auto config = user->beginConfiguration().value();
    // Only y is moved, to 1200; x keeps its value, so the final comparison depends on the stored y
    // being applied again.
    ASSERT_EQ(user->configureDisplayOrigin(config, kHalvard, std::int32_t(halvard.x), 1200), 0);
    ASSERT_EQ(user->completeConfiguration(config, platform::ConfigureOption::forSession), 0);
    world->flushEvents();
    AppDelegate::reconfigured(controller, scheduler, kHalvard, platform::kDisplayEnabledFlag);
    settle();
    EXPECT_EQ(frame(kHalvard).origin, halvard);
}

} // namespace
