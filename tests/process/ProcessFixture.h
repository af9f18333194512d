#pragma once
// A private simulated Mac for tests that start real processes: a world served on a socket in a
// fresh private directory, whose path children inherit through the environment, and this test
// process's own view of it as one more client.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <unistd.h>

#include "support/PrivateWorld.h"

namespace veluna::test {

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

// Stops a process and waits (bounded) until it is stopped: the signal lands some time after kill().
inline bool stopProcess(pid_t pid) {
    if (::kill(pid, SIGSTOP) != 0) return false;
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(std::chrono::milliseconds(1))) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        if (!std::getline(stat, line)) return false;
        auto close = line.rfind(')');
        if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'T') return true;
    }
    return false;
}

class SharedWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto c = served.connect();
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
    void TearDown() override { client.reset(); }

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

    test::PrivateWorld served;
    const std::string dir = served.folder().path().string(), socket = served.socket();
    sim::World* const world = &served.world();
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
    test::PrivateWorld served{sim::World::builtin()};
    const std::string dir = served.folder().path().string();
    sim::World* const world = &served.world();
};

} // namespace veluna::test
