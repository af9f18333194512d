#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include "process/ProcessFixture.h"

using namespace veluna;
using namespace veluna::platform;
using namespace std::chrono_literals;

namespace {

struct StartedServer : ::testing::Test {
    void SetUp() override {
        where = {folder.file("sim.sock"), std::string(VELUNA_BINARY_DIR) + "/src/app/velunasim",
                 test::testWorldPath()};
    }
    void TearDown() override {
        if (serverPid > 0 && !terminated) ::kill(serverPid, SIGKILL);
        // The server is not our child: wait (bounded) until it is gone, so that it is not still
        // removing its socket while the folder is cleaned.
        for (auto deadline = std::chrono::steady_clock::now() + 10s;
             serverPid > 0 && ::kill(serverPid, 0) == 0 && std::chrono::steady_clock::now() < deadline;)
            std::this_thread::sleep_for(1ms);
    }
    test::TemporaryFolder folder;
    sim::SharedWorld where;
    pid_t serverPid = 0;
    bool terminated = false; // sent SIGTERM by the test itself
};

TEST_F(StartedServer, FirstProcessStartsOneServerThatOutlivesIt) {
    // Processes that start together share the one server the first of them brings up.
    std::vector<std::expected<std::unique_ptr<sim::Client>, std::string>> clients(4);
    std::vector<std::thread> starting;
    for (auto& c : clients)
        starting.emplace_back([&] { c = sim::connectPlatform(where); });
    for (auto& t : starting)
        t.join();
    for (auto& c : clients)
        ASSERT_TRUE(c) << c.error();
    serverPid = (*clients[0])->serverPid();
    for (auto& c : clients)
        EXPECT_EQ((*c)->serverPid(), serverPid);
    auto& first = **clients[0];
    EXPECT_EQ(first.onlineDisplayList(), (std::vector<DisplayID>{1, 2, 3})); // the chosen world

    // A session change outlives every process that saw it.
    auto c = first.beginConfiguration().value();
    ASSERT_EQ(first.configureDisplayOrigin(c, 3, 6000, 0), kErrorSuccess);
    ASSERT_EQ(first.completeConfiguration(c, ConfigureOption::forSession), kErrorSuccess);
    clients.clear();
    auto later = sim::connectPlatform(where);
    ASSERT_TRUE(later) << later.error();
    EXPECT_EQ((*later)->serverPid(), serverPid);
    EXPECT_EQ((*later)->bounds(3).x, 6000);

    // Ended, the server takes its socket with it and calls fail instead of hanging.
    ASSERT_EQ(::kill(serverPid, SIGTERM), 0);
    terminated = true;
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while ((*later)->onlineDisplayList() && std::chrono::steady_clock::now() < deadline) {
    }
    EXPECT_EQ((*later)->onlineDisplayList(), std::unexpected(kErrorInvalidConnection));
}

TEST_F(StartedServer, AWorldFileThatDoesNotLoadIsNamedInTheError) {
    where.worldFile = folder.file("broken.json");
    std::ofstream(*where.worldFile) << R"({"displays": [{"id": 1.5}]})";
    auto client = sim::connectPlatform(where);
    ASSERT_FALSE(client);
    EXPECT_NE(client.error().find("broken.json"), std::string::npos) << client.error();
    EXPECT_FALSE(std::filesystem::exists(where.socketPath));
}

} // namespace
