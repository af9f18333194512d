// The self-test as a user runs it: the veluna executable against a shared simulated Mac (the
// built-in world, served by this test on a private socket), with real helper children.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/ChildProcess.h"
#include "sim/Client.h"
#include "sim/Server.h"
#include "sim/Socket.h"
#include "sim/World.h"
#include "tests/process/ProcessFixture.h"

using namespace veluna;
using namespace std::chrono_literals;

namespace {

struct CheckRun {
    std::string output;
    std::optional<int> status;
};

class MirrorCheckProcess : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/veluna-test-XXXXXX";
        ASSERT_TRUE(::mkdtemp(pattern));
        dir = pattern;
        world = sim::World::builtin();
        auto s = sim::Server::listen(*world, dir + "/sim.sock");
        ASSERT_TRUE(s) << s.error();
        server = std::move(*s);
        ::setenv(sim::kSocketVariable, (dir + "/sim.sock").c_str(), 1);
    }
    void TearDown() override {
        server.reset();
        world.reset();
        ::unsetenv(sim::kSocketVariable);
        std::filesystem::remove_all(dir);
    }

    // With `closedStandardError`, veluna starts with descriptor 2 closed, as "2>&-" leaves it.
    CheckRun mirrorCheck(const std::string& id, const std::string& width, const std::string& height,
                         bool closedStandardError = false) {
        const std::string veluna = std::string(VELUNA_BINARY_DIR) + "/src/app/veluna";
        auto child = closedStandardError
                         ? ChildProcess::spawn("/bin/sh", {"-c", "exec \"$0\" mirror-check \"$@\" 2>&-",
                                                           veluna, id, width, height})
                         : ChildProcess::spawn(veluna, {"mirror-check", id, width, height});
        if (!child) return {};
        child->closeInput();
        CheckRun run;
        for (std::string chunk; !(chunk = child->readOutput(4096)).empty();)
            run.output += chunk;
        if (child->waitForExit(20s)) run.status = child->exitStatus();
        return run;
    }

    std::string dir;
    std::unique_ptr<sim::World> world;
    std::unique_ptr<sim::Server> server;
};

} // namespace

TEST_F(MirrorCheckProcess, PassesOnTheDefaultWorldsMonitorAndLeavesItAsItWas) {
    const auto before = world->currentMode(2);
    const auto online = world->onlineDisplayList();
    auto run = mirrorCheck("2", "1920", "1080");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(run.output.starts_with("original Corvid QH27: 2560x1440 -> 2560x1440 @ 60.0 Hz\n"
                                       "enable: success(()) after 0."))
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
    EXPECT_EQ(veluna::testing::zombieChildren(), 0);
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

TEST_F(MirrorCheckProcess, ABuiltInOrUnknownDisplayExitsTwoWithNoOutput) {
    for (const char* id : {"1", "99"}) {
        auto run = mirrorCheck(id, "1920", "1080");
        EXPECT_EQ(run.status, 2) << id;
        EXPECT_EQ(run.output, "") << id;
    }
}
