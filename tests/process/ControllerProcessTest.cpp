// The controller as the application runs it: real helper children of this executable and the
// shared simulated Mac (the built-in world, served by this test on a private socket), in real time.

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include "app/controller/AppDelegate.h"
#include "controller/RecordingParts.h"
#include "core/MemoryDefaults.h"
#include "core/RunLoop.h"
#include "process/ProcessFixture.h"
#include "sim/Client.h"
#include "sim/SharedWorld.h"
#include "sim/World.h"
#include "sim/server/Server.h"
#include "sim/wire/Socket.h"
#include "support/TemporaryFolder.h"

using namespace veluna;
using namespace std::chrono_literals;

namespace {

const std::string kCorvidUUID = "8F2D4C61-0A9B-4E37-B5C8-2D7E1F3A9B02";

// A controller in real time with real helper children, on whichever simulated Mac its client reaches.
class ControllerRun {
protected:
    // Serves the main queue until the condition holds, looking again every 20 ms (at most `limit`).
    bool runUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        std::function<void()> check = [&] {
            if (condition()) return loop.quit(0);
            if (std::chrono::steady_clock::now() > deadline) return loop.quit(1);
            loop.after(seconds(0.02), check);
        };
        loop.post(check);
        return loop.run() == 0;
    }
    // The monitor has a session and mirrors its virtual display, as `system` sees it.
    template <class System> bool mirrored(DisplayID id, const System& system) {
        auto it = controller->hidpi().sessions().find(id);
        return it != controller->hidpi().sessions().end() &&
               system.mirrorsDisplay(id) == it->second.virtualID;
    }
    void launch() {
        controller = AppDelegate::make(AppDelegate::Services{
            .system = client->platform(),
            .scheduler = loop,
            .defaults = defaults,
            .launcher = launcher,
            .language = language,
            .workspace = &recorder,
            .statusMenu = recorder,
            .makeControls =
                [this](ConsoleOutlets o) {
                    return std::make_unique<test::RecordingConsole>(recorder, std::move(o));
                },
            .preview = recorder,
            .profileFolder = profiles.path(),
            .center = &center,
        });
        controller->applicationDidFinishLaunching();
    }

    // The client goes last of all (it is the first member): the loop's queues, joined when the
    // loop goes, may still be running a job that reads the monitor through it.
    std::unique_ptr<sim::Client> client;
    RunLoop loop;
    HelperLauncher launcher{loop};
    MemoryDefaults defaults;
    NotificationCenter center;
    AppLanguage language{defaults, {"en-US"}, [] { return std::vector<std::string>{"en-US"}; }, center};
    test::Recorder recorder;
    test::TemporaryFolder profiles;
    std::shared_ptr<AppDelegate> controller;
};

class ControllerProcess : public veluna::test::BuiltinWorldTest, protected ControllerRun {
protected:
    void SetUp() override {
        BuiltinWorldTest::SetUp();
        auto c = sim::Client::connect(dir + "/sim.sock");
        ASSERT_TRUE(c) << c.error();
        client = std::move(*c);
    }
    void TearDown() override {
        controller.reset();
        BuiltinWorldTest::TearDown();
    }
    bool mirrored(DisplayID id) { return ControllerRun::mirrored(id, *world); }
};

TEST_F(ControllerProcess, KeepsVirtualVelunaAcrossAReplugAndGivesTheMonitorBackAtQuit) {
    const auto before = world->currentMode(2);
    const auto online = world->onlineDisplayList();
    Store(defaults).set(DisplayPrefs(true, Rung{1920, 1080}), kCorvidUUID);
    launch();
    ASSERT_TRUE(runUntil([&] { return mirrored(2); }));
    EXPECT_EQ(controller->hidpi().sessions().at(2).currentRung, (Rung{1920, 1080}));

    ASSERT_TRUE(world->unplug(kCorvidUUID));
    ASSERT_TRUE(runUntil([&] { return controller->hidpi().sessions().empty(); }));
    auto id = world->replug(kCorvidUUID);
    ASSERT_TRUE(id);
    ASSERT_TRUE(runUntil([&] { return mirrored(*id); }));

    controller->applicationWillTerminate();
    EXPECT_EQ(world->mirrorsDisplay(*id), platform::kNullDisplay);
    auto mode = world->currentMode(*id);
    ASSERT_TRUE(mode);
    EXPECT_EQ(mode->ioDisplayModeID, before->ioDisplayModeID);
    // The helper children ended with their sessions: their displays leave and they are reaped.
    EXPECT_TRUE(runUntil([&] {
        return world->onlineDisplayList().value().size() == online->size() &&
               veluna::test::zombieChildren() == 0;
    }));
}

// The shared simulated Mac as its own velunasim process (the built-in world), which a test can
// stop, resume, end and start again; helper children find it through the environment.
class ControllerOnServer : public ::testing::Test, protected ControllerRun {
protected:
    void SetUp() override {
        ::setenv(sim::kSocketVariable, where.socketPath.c_str(), 1);
        ASSERT_TRUE(start());
        // A short deadline, so that a stopped server is soon taken for gone.
        auto c = sim::Client::connect(where.socketPath, 2s);
        ASSERT_TRUE(c) << c.error();
        client = std::move(*c);
        ASSERT_TRUE(client->checkProtocol());
    }
    void TearDown() override {
        if (controller) controller->applicationWillTerminate();
        controller.reset();
        observer.reset();
        end();
        ::unsetenv(sim::kSocketVariable);
    }
    // A server, with this test's own view of it.
    bool start() {
        auto started = sim::connectPlatform(where);
        if (!started) ADD_FAILURE() << started.error();
        if (!started) return false;
        observer = std::move(*started);
        serverPid = observer->serverPid();
        return true;
    }
    // Kills the server (it is not our child) and waits, bounded, until it is gone.
    void end() {
        if (serverPid <= 0) return;
        ::kill(serverPid, SIGKILL);
        for (auto deadline = std::chrono::steady_clock::now() + 10s;
             ::kill(serverPid, 0) == 0 && std::chrono::steady_clock::now() < deadline;)
            std::this_thread::sleep_for(1ms);
        serverPid = 0;
    }
    std::optional<std::string> notice() const { return recorder.state.notice; }

    test::TemporaryFolder folder;
    sim::SharedWorld where{folder.file("sim.sock"), std::string(VELUNA_BINARY_DIR) + "/src/app/velunasim",
                           std::nullopt};
    std::unique_ptr<sim::Client> observer;
    pid_t serverPid = 0;
};

TEST_F(ControllerOnServer, KeepsTheSessionThroughAStallAndServesAServerStartedAgain) {
    Store(defaults).set(DisplayPrefs(true, Rung{1920, 1080}), kCorvidUUID);
    launch();
    ASSERT_TRUE(runUntil([&] { return mirrored(2, *observer); }));
    const auto virtualID = controller->hidpi().sessions().at(2).virtualID;
    const auto stored = defaults.value("displays");

    // Stopped past the reply deadline: nothing is torn down or stored, and the console says why.
    ASSERT_TRUE(test::stopProcess(serverPid));
    loop.post([&] { controller->reconcile(); });
    ASSERT_TRUE(runUntil([&] { return notice().has_value(); }));
    EXPECT_EQ(*notice(),
              "macOS display services are not responding. Veluna will reconnect when they are back.");
    EXPECT_EQ(controller->hidpi().sessions().size(), 1u);
    EXPECT_FALSE(recorder.panels.empty());
    EXPECT_TRUE(std::ranges::all_of(recorder.panels, [](const auto& p) { return p.pending; }));
    ASSERT_EQ(::kill(serverPid, SIGCONT), 0);
    ASSERT_TRUE(runUntil([&] { return client->connected() && !notice(); }));
    controller->reconcile();
    ASSERT_TRUE(mirrored(2, *observer));
    EXPECT_EQ(controller->hidpi().sessions().at(2).virtualID, virtualID);
    EXPECT_EQ(defaults.value("displays"), stored);

    // Ended and started again: the helpers' displays went with it; the wish makes the session anew.
    end();
    ASSERT_TRUE(runUntil([&] { return notice().has_value(); }));
    EXPECT_EQ(controller->hidpi().sessions().size(), 1u);
    ASSERT_TRUE(start());
    ASSERT_TRUE(runUntil([&] { return !notice() && mirrored(2, *observer); }, 20s));
    EXPECT_EQ(client->serverPid(), serverPid);

    controller->applicationWillTerminate();
    EXPECT_EQ(observer->mirrorsDisplay(2), platform::kNullDisplay);
    EXPECT_TRUE(runUntil([&] { return veluna::test::zombieChildren() == 0; }));
}

} // namespace
