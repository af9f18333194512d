/*
 * Runs the mirror check against the simulated world and judges it by its printed lines, exit
 * status and end time. A full run enables mirroring, tries a second size, tears down, waits and
 * then reads the monitor again for the verdict. Status 0 is a pass, 1 a failed check, 2 a display
 * that cannot be checked and 3 the time limit. Except in the last test time is virtual, so exact
 * end times can be expected.
 */
#include <sstream>

#include "core/RunLoop.h"
#include "engine/virtual/MirrorCheck.h"
#include "virtual/VirtualFixture.h"

using namespace veluna;
using namespace veluna::test;

namespace {

class Check : public VirtualFixture {
public:
    // Both streams gather text over all runs of a test, so a test with several runs clears them in
    // between.
    std::ostringstream out, errors;
    std::optional<int> status;
    TimePoint endedAt{};
    int exits = 0;

    // The check is a local and must live until its work is done, so the queue is run dry here. The
    // end time is taken in the callback, because the clock may move on after it.
    std::vector<std::string> run(platform::DisplayID id, Rung rung) {
        MirrorCheck check(system, scheduler, launcher, out, errors, profiles());
        check.start(id, rung, [this](int s) {
            status = s;
            endedAt = scheduler.now();
            ++exits;
        });
        scheduler.runAll();
        std::vector<std::string> lines;
        std::istringstream in(out.str());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
};

TEST_F(Check, PassesOnTheDefaultMonitorAndTriesTheSecondSize) {
    auto lines = run(kCorvid, {1920, 1080});
    ASSERT_EQ(lines.size(), 5u) << out.str();
    EXPECT_EQ(lines[0], "original Corvid QH27: 2560x1440 -> 2560x1440 @ 60.0 Hz");
    EXPECT_EQ(lines[1], "enable: success(()) after 0.6 s");
    EXPECT_TRUE(lines[2].starts_with("physical 2 mirrors ")) << lines[2];
    EXPECT_TRUE(
        lines[2].ends_with(" 1920x1080 -> 3840x2160 @ 60.0 Hz; panel 2560x1440 -> 2560x1440 @ 60.0 Hz"))
        << lines[2];
    EXPECT_EQ(lines[3], "second rung 2048 \u00D7 1152: true, 2048x1152 -> 4096x2304 @ 60.0 Hz");
    EXPECT_EQ(lines[4], "restored 2560x1440 -> 2560x1440 @ 60.0 Hz; mirror=0");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(endedAt, seconds(1.6)); // the mirror delay and the restore wait, nothing more
    // The monitor mirrors the virtual display named in line 3.
    auto mirrored = lines[2].substr(std::string("physical 2 mirrors ").size());
    // 10 is the length of "; virtual ", which leaves the display's id at the front.
    auto virtualPart = lines[2].substr(lines[2].find("; virtual ") + 10);
    EXPECT_EQ(mirrored.substr(0, mirrored.find(';')), virtualPart.substr(0, virtualPart.find(' ')));
}

TEST_F(Check, ARungOffTheLadderFailsAfterTheRestoreWait) {
    // 1000 x 600 is no rung, so the enable fails at 0.0 s. Only the one-second restore wait
    // follows, and the lines on the mirror and the second rung are left out.
    auto lines = run(kCorvid, {1000, 600});
    ASSERT_EQ(lines.size(), 3u) << out.str();
    EXPECT_EQ(lines[1], "enable: failure(VirtualHiDPI.Error.modeNotFound) after 0.0 s");
    EXPECT_EQ(lines[2], "restored 2560x1440 -> 2560x1440 @ 60.0 Hz; mirror=0");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(endedAt, seconds(1));
}

TEST_F(Check, AMonitorLeftChangedAfterTheTeardownFailsTheCheck) {
    // Between the teardown (0.6 s) and the verdict (1.6 s) another process changes what the
    // teardown gave back: the check reports what it finds and fails.
    auto other = world->connect();
    auto sabotage = [&](const std::function<void(platform::ConfigRef)>& change) {
        // The delay counts from the current virtual time, so it falls between the two moments in
        // both runs. The change is copied because the task runs after this call has returned.
        scheduler.after(seconds(1), [&, change] {
            auto& displays = *other->platform().displays;
            auto c = displays.beginConfiguration().value();
            change(c);
            ASSERT_EQ(displays.completeConfiguration(c, platform::ConfigureOption::forSession), 0);
        });
    };
    auto& displays = *other->platform().displays;
    struct Case {
        const char* what;
        std::function<void(platform::ConfigRef)> change;
        const char* restored;
    } cases[] = {
        {"another mode",
         [&](platform::ConfigRef c) {
             ASSERT_EQ(displays.configureDisplayWithDisplayMode(c, kCorvid, modeWithID(kCorvid, 14)), 0);
         },
         "restored 1920x1080 -> 1920x1080 @ 60.0 Hz; mirror=0"},
        {"a mirror",
         [&](platform::ConfigRef c) {
             ASSERT_EQ(displays.configureDisplayMirrorOfDisplay(c, kCorvid, kHalvard), 0);
         },
         "; mirror=3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Text of the first run would otherwise count towards the five lines.
        out.str("");
        status.reset();
        sabotage(c.change);
        auto lines = run(kCorvid, {1920, 1080});
        ASSERT_EQ(lines.size(), 5u) << out.str();
        EXPECT_EQ(lines[1], "enable: success(()) after 0.6 s");
        EXPECT_TRUE(lines[4].ends_with(c.restored)) << lines[4];
        // The enable itself succeeded, so this failure comes from the final look at the monitor.
        EXPECT_EQ(status, 1);
    }
}

TEST_F(Check, BuiltInUnknownAndMirroredDisplaysEndAtOnceWithoutOutputSayingWhy) {
    auto check = [&](platform::DisplayID id, const std::string& why) {
        status.reset();
        errors.str("");
        run(id, {1920, 1080});
        EXPECT_EQ(status, 2) << id;
        EXPECT_EQ(errors.str(), "veluna: mirror-check: display " + std::to_string(id) + " " + why + "\n");
    };
    check(kBuiltin, "is built in, not an external display");
    check(99, "is not online");
    // The Halvard now mirrors the Corvid; the source and the mirror are both refused.
    auto c = system.displays->beginConfiguration().value();
    ASSERT_EQ(system.displays->configureDisplayMirrorOfDisplay(c, kHalvard, kCorvid), 0);
    ASSERT_EQ(system.displays->completeConfiguration(c, platform::ConfigureOption::forSession), 0);
    check(kCorvid, "is in a mirror set");
    check(kHalvard, "is in a mirror set");
    EXPECT_EQ(out.str(), "");
    EXPECT_TRUE(launcher.specs.empty());
}

TEST_F(Check, AResultAfterNineSecondsMeetsTheTimeLimit) {
    launcher.answerDelay = seconds(8.6); // reported at 9.2 s; the verdict would come at 10.2 s
    auto lines = run(kCorvid, {1920, 1080});
    EXPECT_EQ(status, 3);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(endedAt, seconds(10));
    ASSERT_EQ(lines.size(), 4u) << out.str(); // no restore line
    EXPECT_EQ(lines[1], "enable: success(()) after 9.2 s");
    // The limit cuts off the verdict but not the teardown.
    EXPECT_EQ(system.displays->mirrorsDisplay(kCorvid), platform::kNullDisplay);
}

TEST_F(Check, AMonitorWithoutA2048SizeIsJudgedOnTheRestAlone) {
    auto lines = run(kHalvard, {1280, 720}); // a 1920 x 1080 panel: no 2048-wide size
    // The second-rung line is absent, and that does not count as a failure.
    ASSERT_EQ(lines.size(), 4u) << out.str();
    EXPECT_TRUE(lines[3].starts_with("restored 1920x1080 -> 1920x1080 @ 60.0 Hz")) << lines[3];
    EXPECT_EQ(status, 0);
}

TEST_F(Check, RunsOnTheProcessLoop) {
    RunLoop loop;
    // The fixture's launcher answers on the manual scheduler, which nothing drives here, so this
    // one is tied to the loop.
    WorldLauncher realTime(*world, loop);
    auto started = std::chrono::steady_clock::now();
    int status = runMirrorCheck(system, loop, realTime, out, errors, kCorvid, {1920, 1080});
    auto took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(status, 0) << out.str();
    // Only a lower bound, since real time on a busy machine has no fixed upper one.
    EXPECT_GE(took, 1.6);
    std::printf("mirror-check on the loop took %.3f s (floor 1.6 s)\n", took);
    // Uses the same loop a second time, so ending one check must leave it usable.
    EXPECT_EQ(runMirrorCheck(system, loop, realTime, out, errors, kBuiltin, {1920, 1080}), 2);
}

} // namespace
