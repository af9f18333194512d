/*
 * Checks the life of virtual displays that stand on their own instead of mirroring a monitor:
 * described, created through the launcher, removed, and forgotten once offline. A create reports
 * later, when the scheduler runs, so the tests drive the queue before they look. The displays in
 * use and the displays to be excluded are two separate sets, which differ while a removed display
 * is still online.
 */
#include "engine/virtual/IndependentDisplays.h"
#include "virtual/VirtualFixture.h"

using namespace veluna;
using namespace veluna::test;

namespace {

class Independent : public VirtualFixture {
public:
    IndependentDisplays displays{system, launcher};

    // The callback writes to a local, which works because the queue is drained before the return.
    // An empty value means a failed or an ignored create.
    std::optional<platform::DisplayID> create(Rung size) {
        std::optional<platform::DisplayID> out;
        displays.create(size, [&](auto id) { out = id; });
        scheduler.runUntilIdle();
        return out;
    }
};

TEST_F(Independent, DescribesAFreeStandingDisplayOfTheLooksLikeSize) {
    auto spec = IndependentDisplays::spec({1920, 1080});
    // The height follows from the width of 500 mm and the aspect ratio: 500 * 1080 / 1920 =
    // 281.25.
    EXPECT_EQ(spec.size, (Size{500, 281.25}));
    EXPECT_EQ(spec.modes, (std::vector<Rung>{{1920, 1080}}));
    EXPECT_EQ(spec.refresh, 60);
    EXPECT_EQ(spec.white, (Point{0.3127, 0.3290}));
    EXPECT_NE(spec.serial, 0u);
    EXPECT_TRUE(spec.withinLimits());

    auto id = create({1920, 1080});
    ASSERT_TRUE(id);
    auto mode = system.displays->currentMode(*id).value();
    EXPECT_EQ((std::array{mode.width, mode.pixelWidth}), (std::array<std::int64_t, 2>{1920, 3840}));
    EXPECT_EQ(system.displays->screenSize(*id), (platform::SizeMM{500, 281.25}));
}

TEST_F(Independent, ASecondCreateWhileOneIsInFlightIsIgnored) {
    int first = 0, second = 0;
    // A success adds 1 and a failure 100, so a final 1 proves a single, successful report.
    displays.create({1920, 1080}, [&](auto id) { first += id ? 1 : 100; });
    displays.create({1280, 720}, [&](auto) { ++second; });
    EXPECT_TRUE(displays.isCreating());
    scheduler.runUntilIdle();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_FALSE(displays.isCreating());
    EXPECT_EQ(launcher.specs.size(), 1u);
    EXPECT_TRUE(create({1280, 720})); // works again once the first reported
    EXPECT_EQ(displays.ids().size(), 2u);
}

TEST_F(Independent, AFailedCreateHoldsNothing) {
    world->refuseVirtualDisplayCreation(true);
    int calls = 0;
    displays.create({1920, 1080}, [&](auto id) {
        EXPECT_FALSE(id);
        ++calls;
    });
    scheduler.runUntilIdle();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(displays.ids().empty());
    EXPECT_FALSE(displays.isCreating());
}

TEST_F(Independent, RemovedDisplaysStayExcludedUntilTheyAreGone) {
    // Holds back the end of stopped displays, so a removed one remains online until
    // releaseStopped.
    launcher.holdStops = true;
    auto id = create({1920, 1080}).value();
    auto other = create({1280, 720}).value();
    displays.removeOffline(); // both online: nothing stops
    EXPECT_EQ(launcher.stops, 0);

    displays.remove(id);
    displays.remove(12345); // unknown: nothing
    EXPECT_EQ(displays.ids(), std::set{other});
    EXPECT_EQ(displays.excludedIDs(), (std::set{id, other}));
    launcher.releaseStopped();
    EXPECT_EQ(displays.excludedIDs(), std::set{other});
}

TEST_F(Independent, DisplaysTheSystemDroppedAreForgotten) {
    auto crashed = create({1920, 1080}).value();
    auto held = create({1280, 720}).value();
    launcher.crash(crashed);
    ASSERT_FALSE(online(crashed));
    displays.removeOffline();
    EXPECT_EQ(displays.ids(), std::set{held});
    EXPECT_EQ(displays.excludedIDs(), std::set{held});
    EXPECT_TRUE(online(held));
}

TEST_F(Independent, ReleasingTheInstanceEndsItsDisplays) {
    std::optional<platform::DisplayID> id;
    {
        IndependentDisplays scoped{system, launcher};
        scoped.create({1920, 1080}, [&](auto v) { id = v; });
        scheduler.runUntilIdle();
        ASSERT_TRUE(id && online(*id));
    }
    // Nothing was removed by hand: leaving the scope ended the display.
    EXPECT_FALSE(online(*id));
}

} // namespace
