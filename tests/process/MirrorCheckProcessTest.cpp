// The self-test as a user runs it: the veluna executable against a shared simulated Mac (the
// built-in world, served by this test on a private socket), with real helper children.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/ChildProcess.h"
#include "process/ProcessFixture.h"
#include "support/PrivateWorld.h"

using namespace veluna;
using namespace std::chrono_literals;

namespace {

struct CheckRun {
    std::string output;
    std::string errors; // its standard error
    std::optional<int> status;
};

// Runs the self-test against the simulated Mac at $VELUNA_SIM_SOCKET; `dir` holds what it writes
// on standard error. A run still going after `limit` is killed and has no status.
CheckRun runMirrorCheck(const std::string& dir, const std::string& id, const std::string& width,
                        const std::string& height, std::chrono::seconds limit = 20s,
                        bool closedStandardError = false) {
    auto child = ChildProcess::spawn(
        "/bin/sh", {"-c",
                    closedStandardError ? "exec \"$0\" mirror-check \"$1\" \"$2\" \"$3\" 2>&-"
                                        : "exec \"$0\" mirror-check \"$1\" \"$2\" \"$3\" 2>\"$4\"",
                    std::string(VELUNA_BINARY_DIR) + "/src/app/veluna", id, width, height, dir + "/stderr"});
    if (!child) return {};
    child->closeInput();
    CheckRun run;
    for (std::string chunk; !(chunk = child->readOutput(4096)).empty();)
        run.output += chunk;
    if (child->waitForExit(limit))
        run.status = child->exitStatus();
    else
        child->kill();
    std::ifstream errors(dir + "/stderr");
    run.errors.assign(std::istreambuf_iterator<char>(errors), {});
    return run;
}

class MirrorCheckProcess : public veluna::test::BuiltinWorldTest {
protected:
    // With `closedStandardError`, veluna starts with descriptor 2 closed, as "2>&-" leaves it.
    CheckRun mirrorCheck(const std::string& id, const std::string& width, const std::string& height,
                         bool closedStandardError = false) {
        return runMirrorCheck(dir, id, width, height, 20s, closedStandardError);
    }
};

} // namespace

TEST_F(MirrorCheckProcess, PassesOnTheDefaultWorldsMonitorAndLeavesItAsItWas) {
    const auto before = world->currentMode(2);
    const auto online = world->onlineDisplayList();
    auto run = mirrorCheck("2", "1920", "1080");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(run.output.starts_with("original Corvid QH27: 2560x1440 -> 2560x1440 @ 60.0 Hz\n"
                                       "enable: success(()) after "))
        << run.output;
    EXPECT_NE(run.output.find("virtual 4 1920x1080 -> 3840x2160 @ 60.0 Hz; panel 2560x1440"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("\nsecond rung 2048 \u00D7 1152: true, 2048x1152 -> 4096x2304 @ 60.0 Hz\n"),
              std::string::npos)
        << run.output;
    EXPECT_TRUE(run.output.ends_with("\nrestored 2560x1440 -> 2560x1440 @ 60.0 Hz; mirror=0\n"))
        << run.output;
    // The helper child ended with the self-test: its display is gone, the monitor as before.
    EXPECT_EQ(world->onlineDisplayList(), online);
    EXPECT_EQ(world->currentMode(2), before);
    EXPECT_EQ(world->mirrorsDisplay(2), platform::kNullDisplay);
    EXPECT_EQ(veluna::test::zombieChildren(), 0);
    // Traces stay out of the terminal unless asked for.
    EXPECT_EQ(run.errors, "");
}

// A world file named while a simulated Mac runs is not used: the self-test says so once (its helper
// child keeps quiet) and runs on the world that runs.
TEST_F(MirrorCheckProcess, AWorldFileNamedWhileAServerRunsIsReportedAsNotUsed) {
    ::setenv(sim::kWorldVariable, "/nonexistent/world.json", 1);
    auto run = mirrorCheck("2", "1920", "1080");
    ::unsetenv(sim::kWorldVariable);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.errors,
              "veluna: VELUNA_WORLD=/nonexistent/world.json applies only when no simulated Mac runs; "
              "the one running at " +
                  dir + "/sim.sock is kept (stop it first with: kill " + std::to_string(::getpid()) + ")\n");
}

TEST_F(MirrorCheckProcess, PassesWithStandardErrorClosed) {
    auto run = mirrorCheck("2", "1920", "1080", true);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(run.output.ends_with("\nrestored 2560x1440 -> 2560x1440 @ 60.0 Hz; mirror=0\n"))
        << run.output;
}

TEST_F(MirrorCheckProcess, ARungOffTheLadderFailsWithModeNotFound) {
    auto run = mirrorCheck("2", "1000", "700");
    EXPECT_EQ(run.status, 1);
    // No session line, no second rung: the three lines of a failed enable.
    EXPECT_TRUE(run.output.starts_with("original Corvid QH27: 2560x1440 -> 2560x1440 @ 60.0 Hz\n"
                                       "enable: failure(VirtualHiDPI.Error.modeNotFound) after "))
        << run.output;
    EXPECT_TRUE(run.output.ends_with(" s\nrestored 2560x1440 -> 2560x1440 @ 60.0 Hz; mirror=0\n"))
        << run.output;
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 3) << run.output;
}

TEST(MirrorCheckStuckServer, EndsWithinItsBoundAndSaysSoOnce) {
    test::TemporaryFolder folder;
    const std::string dir = folder.path().string();
    // A server that never takes its connections, as one that was stopped.
    int listener = sim::listenSocket(dir + "/sim.sock").value();
    ::setenv(sim::kSocketVariable, (dir + "/sim.sock").c_str(), 1);
    // Far beyond the self-test's own bound of 10 s, so that only a hang fails.
    auto run = runMirrorCheck(dir, "2", "1920", "1080", 60s);
    ::unsetenv(sim::kSocketVariable);
    ::close(listener);
    // The calls failed as they do with no server: not an online external display.
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors,
              "veluna: the simulated display system did not answer within 5 s; carrying on without it\n"
              "veluna: mirror-check: display 2 is not online\n");
}

TEST_F(MirrorCheckProcess, ABuiltInOrUnknownDisplayExitsTwoWithNoOutputAndSaysWhy) {
    for (const char* id : {"1", "99"}) {
        auto run = mirrorCheck(id, "1920", "1080");
        EXPECT_EQ(run.status, 2) << id;
        EXPECT_EQ(run.output, "") << id;
        EXPECT_TRUE(run.errors.starts_with(std::string("veluna: mirror-check: display ") + id + " is "))
            << run.errors;
    }
}
