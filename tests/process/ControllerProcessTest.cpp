// The controller as the application runs it: real helper children of this executable and the
// shared simulated Mac (the built-in world, served by this test on a private socket), in real time.

#include <gtest/gtest.h>

#include "app/controller/AppDelegate.h"
#include "controller/RecordingParts.h"
#include "core/MemoryDefaults.h"
#include "core/RunLoop.h"
#include "process/ProcessFixture.h"
#include "sim/Client.h"
#include "sim/World.h"
#include "sim/server/Server.h"
#include "sim/wire/Socket.h"
#include "support/TemporaryFolder.h"

using namespace veluna;
using namespace std::chrono_literals;

namespace {

const std::string kCorvidUUID = "8F2D4C61-0A9B-4E37-B5C8-2D7E1F3A9B02";

class ControllerProcess : public veluna::test::BuiltinWorldTest {
protected:
    void SetUp() override {
        BuiltinWorldTest::SetUp();
        auto c = sim::Client::connect(dir + "/sim.sock");
        ASSERT_TRUE(c) << c.error();
        client = std::move(*c);
    }
    // The client goes last of all (it is the first member): the loop's hardware queue, joined
    // when the loop goes, may still be running a job that reads the monitor through it.
    void TearDown() override {
        controller.reset();
        BuiltinWorldTest::TearDown();
    }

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
    bool mirrored(DisplayID id) {
        auto it = controller->hidpi->sessions().find(id);
        return it != controller->hidpi->sessions().end() && world->mirrorsDisplay(id) == it->second.virtualID;
    }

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

TEST_F(ControllerProcess, KeepsVirtualVelunaAcrossAReplugAndGivesTheMonitorBackAtQuit) {
    const auto before = world->currentMode(2);
    const auto online = world->onlineDisplayList();
    Store(defaults).set(DisplayPrefs(true, Rung{1920, 1080}), kCorvidUUID);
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
    ASSERT_TRUE(runUntil([&] { return mirrored(2); }));
    EXPECT_EQ(controller->hidpi->sessions().at(2).currentRung, (Rung{1920, 1080}));

    ASSERT_TRUE(world->unplug(kCorvidUUID));
    ASSERT_TRUE(runUntil([&] { return controller->hidpi->sessions().empty(); }));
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

} // namespace
