// The application as a user starts it: the `veluna` executable without arguments, on the
// offscreen platform, reaching the simulated Mac that this test serves.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/ChildProcess.h"
#include "process/ProcessFixture.h"
#include "sim/wire/Socket.h"

using namespace veluna;
using namespace std::chrono_literals;

namespace {

// Copies bytes both ways between two sockets until either side ends.
void relay(int a, int b) {
    pollfd ends[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
    char buffer[65536];
    while (::poll(ends, 2, -1) > 0) {
        for (int i = 0; i < 2; ++i) {
            if (!(ends[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t n = ::read(ends[i].fd, buffer, sizeof buffer);
            if (n <= 0 || !sim::writeFrame(ends[1 - i].fd, std::string_view(buffer, std::size_t(n)))) return;
        }
    }
}

using ApplicationStart = test::BuiltinWorldTest;

// A signal to end that comes while the application is still starting (here while it waits for the
// display system's first answer) waits for it to be started and then ends it through its quit
// path, instead of killing it half way with whatever it had changed still changed.
TEST_F(ApplicationStart, ASignalDuringAStartEndsTheApplicationThroughItsQuitPath) {
    // The application reaches the world through this test, which holds its first call.
    const std::string front = dir + "/front.sock";
    auto listener = sim::listenSocket(front);
    ASSERT_TRUE(listener) << listener.error();
    const std::string served = std::getenv(sim::kSocketVariable);
    ::setenv(sim::kSocketVariable, front.c_str(), 1);
    auto app = ChildProcess::spawn(std::string(VELUNA_BINARY_DIR) + "/src/app/veluna", {});
    ::setenv(sim::kSocketVariable, served.c_str(), 1);
    ASSERT_TRUE(app);

    pollfd waiting{*listener, POLLIN, 0};
    ASSERT_EQ(::poll(&waiting, 1, 60000), 1) << "the application never asked for the display system";
    int caller = ::accept4(*listener, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(caller, 0);
    ASSERT_EQ(::kill(app->pid(), SIGTERM), 0);

    auto server = sim::connectSocket(served);
    ASSERT_TRUE(server);
    std::thread relaying(relay, caller, *server);
    if (!app->waitForExit(60s)) {
        ADD_FAILURE() << "the application did not end";
        app->kill();
    }
    EXPECT_EQ(app->exitStatus(), 0) << "128 + the signal: it was killed";
    ::shutdown(caller, SHUT_RDWR);
    relaying.join();
    for (int fd : {caller, *server, *listener})
        ::close(fd);
}

} // namespace
