#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "process/ProcessFixture.h"
#include "sim/SharedWorld.h"

using namespace veluna;
using namespace veluna::platform;
using namespace std::chrono_literals;

namespace {

struct StartedServer : ::testing::Test {
    void SetUp() override {
        where = {folder.file("sim.sock"), std::string(VELUNA_BINARY_DIR) + "/src/app/velunasim",
                 test::testWorldPath()};
        where.tellWhenWorldKept = false; // the processes here share the world they name
    }
    void TearDown() override {
        if (serverPid <= 0) return;
        // The server is not our child, so it cannot be reaped here; its process descriptor tells
        // when it has ended (a signal to the pid would still reach the zombie until init reaps it),
        // so that it is not still removing its socket while the folder is cleaned.
        int process = int(::syscall(SYS_pidfd_open, serverPid, 0));
        if (!terminated) ::kill(serverPid, SIGKILL);
        if (process < 0) return; // gone already
        pollfd ended{process, POLLIN, 0};
        ::poll(&ended, 1, 10000);
        ::close(process);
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

TEST_F(StartedServer, AStalledServerIsTheSameWorldOnceItAnswersAgain) {
    auto starter = sim::connectPlatform(where);
    ASSERT_TRUE(starter) << starter.error();
    serverPid = (*starter)->serverPid();
    auto client = sim::Client::connect(where.socketPath, 1s);
    ASSERT_TRUE(client) << client.error();
    ASSERT_TRUE((*client)->checkProtocol());

    ASSERT_TRUE(test::stopProcess(serverPid));
    EXPECT_EQ((*client)->onlineDisplayList(), std::unexpected(kErrorInvalidConnection)); // past the deadline
    EXPECT_FALSE((*client)->reconnect()); // the system takes the connection; the server does not answer
    ASSERT_EQ(::kill(serverPid, SIGCONT), 0);
    ASSERT_TRUE((*client)->reconnect());
    EXPECT_EQ((*client)->resume(), sim::Client::Resumed::sameSystem);
    EXPECT_EQ((*client)->onlineDisplayList(), (std::vector<DisplayID>{1, 2, 3}));
}

TEST_F(StartedServer, ALostServerIsStartedAgainByTheReconnection) {
    auto client = sim::connectPlatform(where);
    ASSERT_TRUE(client) << client.error();
    serverPid = (*client)->serverPid();
    auto c = (*client)->beginConfiguration().value();
    ASSERT_EQ((*client)->configureDisplayOrigin(c, 3, 6000, 0), kErrorSuccess);
    ASSERT_EQ((*client)->completeConfiguration(c, ConfigureOption::forSession), kErrorSuccess);

    ASSERT_EQ(::kill(serverPid, SIGKILL), 0);
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while ((*client)->connected() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_FALSE((*client)->connected());
    ASSERT_TRUE((*client)->reconnect());
    EXPECT_EQ((*client)->resume(), sim::Client::Resumed::newSystem);
    EXPECT_NE((*client)->serverPid(), serverPid);
    serverPid = (*client)->serverPid();
    // A new world, from the same file.
    EXPECT_EQ((*client)->onlineDisplayList(), (std::vector<DisplayID>{1, 2, 3}));
    EXPECT_NE((*client)->bounds(3).x, 6000);
}

TEST_F(StartedServer, ItLeavesItsStartingDirectoryAndLogsBesideItsSocket) {
    auto client = sim::connectPlatform(where);
    ASSERT_TRUE(client) << client.error();
    serverPid = (*client)->serverPid();
    EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(serverPid) + "/cwd"), "/");
    // A connection that breaks the protocol is cut off, and the log says so.
    int fd = sim::connectSocket(where.socketPath).value();
    ASSERT_TRUE(sim::writeMessage(fd, json::Json::object()));
    EXPECT_FALSE(sim::readMessage(fd));
    ::close(fd);
    auto logged = [&] {
        std::ifstream log(where.socketPath + ".log");
        return std::string(std::istreambuf_iterator<char>(log), {})
                   .find("cut off: a message that is not a call") != std::string::npos;
    };
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!logged() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(logged());
    EXPECT_TRUE((*client)->isOnline(2));
}

TEST_F(StartedServer, AFileAtTheSocketPathIsLeftAsItIs) {
    std::ofstream(where.socketPath) << "keep me";
    auto client = sim::connectPlatform(where);
    ASSERT_FALSE(client);
    EXPECT_EQ(client.error(),
              "velunasim: " + where.socketPath + ": exists and is not a socket; left as it is");
    std::ifstream kept(where.socketPath);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep me");
}

TEST_F(StartedServer, AWorldFileThatDoesNotLoadIsNamedInTheError) {
    where.worldFile = folder.file("broken.json");
    std::ofstream(*where.worldFile) << R"({"displays": [{"id": 1.5}]})";
    auto client = sim::connectPlatform(where);
    ASSERT_FALSE(client);
    EXPECT_NE(client.error().find("broken.json"), std::string::npos) << client.error();
    EXPECT_FALSE(std::filesystem::exists(where.socketPath));
}

// A server refuses at once what it cannot serve safely, and none is left behind: a world file that
// is a pipe (opening it would wait for a writer for ever) and a socket in a folder others may
// write to (where another user could put a socket of their own).
TEST_F(StartedServer, NeitherAPipeForAWorldNorAFolderOthersMayWriteIsServed) {
    auto pipe = folder.file("pipe.json");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    auto open = folder.path() / "open";
    std::filesystem::create_directory(open);
    std::filesystem::permissions(open, std::filesystem::perms::all);
    struct Case {
        std::string socket;
        std::optional<std::string> world;
        std::string said;
    };
    for (const auto& c : std::vector<Case>{
             {where.socketPath, pipe, pipe + ": not a regular file"},
             {(open / "sim.sock").string(), where.worldFile,
              open.string() + ": other users have access to it"},
         }) {
        where.socketPath = c.socket;
        where.worldFile = c.world;
        auto client = sim::connectPlatform(where);
        ASSERT_FALSE(client) << c.said;
        EXPECT_NE(client.error().find(c.said), std::string::npos) << client.error();
        EXPECT_FALSE(std::filesystem::exists(c.socket));
    }
}

} // namespace
