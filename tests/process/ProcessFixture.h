#pragma once
// A private simulated Mac for tests that start real processes: a world served on a socket in a
// fresh private directory, whose path children inherit through the environment, and this test
// process's own view of it as one more client.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>

#include <unistd.h>

#include "sim/Client.h"
#include "sim/Server.h"
#include "sim/Socket.h"
#include "sim/World.h"

namespace veluna::testing {

inline std::string testWorldPath() {
    return std::string(VELUNA_SOURCE_DIR) + "/tests/sim/worlds/two-monitors.json";
}

// The children of this process that have ended but were not reaped.
inline int zombieChildren() {
    int zombies = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        long parent = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &parent) == 2 && parent == ::getpid() &&
            state == 'Z')
            ++zombies;
    }
    return zombies;
}

class SharedWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/veluna-test-XXXXXX";
        ASSERT_TRUE(::mkdtemp(pattern));
        dir = pattern;
        socket = dir + "/sim.sock";
        auto spec = sim::readWorldFile(testWorldPath());
        ASSERT_TRUE(spec) << spec.error();
        world = std::make_unique<sim::World>(std::move(*spec));
        auto s = sim::Server::listen(*world, socket);
        ASSERT_TRUE(s) << s.error();
        server = std::move(*s);
        ::setenv(sim::kSocketVariable, socket.c_str(), 1);
        auto c = sim::Client::connect(socket);
        ASSERT_TRUE(c) << c.error();
        client = std::move(*c);
        events = client->registerReconfigurationCallback([this](platform::DisplayID, std::uint32_t) {
            {
                std::lock_guard lock(mutex);
                ++eventCount;
            }
            changed.notify_all();
        });
    }
    void TearDown() override {
        client.reset();
        server.reset();
        world.reset();
        ::unsetenv(sim::kSocketVariable);
        std::filesystem::remove_all(dir);
    }

    // Waits (in real time, at most `limit`) until the condition holds, checking it again at every
    // reconfiguration event this process receives.
    bool waitUntil(const std::function<bool()>& condition,
                   std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        std::unique_lock lock(mutex);
        while (true) {
            auto seen = eventCount;
            lock.unlock();
            if (condition()) return true;
            lock.lock();
            if (!changed.wait_until(lock, deadline, [&] { return eventCount != seen; })) {
                lock.unlock();
                return condition();
            }
        }
    }

    std::vector<platform::DisplayID> online() {
        return client->onlineDisplayList().value_or(std::vector<platform::DisplayID>{});
    }
    bool isOnline(platform::DisplayID d) {
        auto list = online();
        return std::find(list.begin(), list.end(), d) != list.end();
    }

    std::string dir, socket;
    std::unique_ptr<sim::World> world;
    std::unique_ptr<sim::Server> server;
    std::unique_ptr<sim::Client> client;
    platform::CallbackToken events = 0;
    std::mutex mutex;
    std::condition_variable changed;
    int eventCount = 0;
};

// The built-in world served on a socket in a fresh private directory, for the veluna processes
// a test starts (they find it through the environment).
class BuiltinWorldTest : public ::testing::Test {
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

    std::string dir;
    std::unique_ptr<sim::World> world;
    std::unique_ptr<sim::Server> server;
};

} // namespace veluna::testing
