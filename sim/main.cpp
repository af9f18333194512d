// velunasim: the simulated Mac's display system as a server for every Veluna process of this user.
//
//   velunasim [--socket PATH] [--world FILE]
//
// It serves until it is sent SIGTERM or SIGINT (then removes its socket); the world lives as long
// as the server does. Its first line on standard output announces that it listens, or says why it
// cannot; a process that started it detached reads that line.
#include <csignal>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include "sim/Server.h"
#include "sim/Socket.h"
#include "sim/World.h"

using namespace veluna;

namespace {
int usage() {
    std::fputs("usage: velunasim [--socket PATH] [--world FILE]\n", stderr);
    return 64;
}
int fail(const std::string& message) {
    std::fprintf(stderr, "velunasim: %s\n", message.c_str());
    return 1;
}
} // namespace

int main(int argc, char** argv) {
    std::optional<std::string> socket, world;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if ((a == "--socket" || a == "--world") && i + 1 < argc)
            (a == "--socket" ? socket : world) = argv[++i];
        else
            return usage();
    }
    // Termination is awaited by the main thread, so every thread starts with it blocked.
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGINT);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    if (!socket) {
        auto path = sim::socketPath();
        if (!path) return fail(path.error());
        socket = *path;
    }
    std::unique_ptr<sim::World> model;
    if (world) {
        auto loaded = sim::World::load(*world);
        if (!loaded) return fail(loaded.error());
        model = std::move(*loaded);
    } else {
        model = sim::World::builtin();
    }
    auto server = sim::Server::listen(*model, *socket);
    if (!server) return fail(server.error());

    std::printf("velunasim: serving %s\n", socket->c_str());
    std::fflush(stdout);
    // Started detached, the one who reads this line stops listening after it.
    if (!::isatty(STDOUT_FILENO)) {
        int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0) {
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            ::close(null);
        }
    }
    int signal = 0;
    while (sigwait(&ending, &signal) != 0) {
    }
    server->reset();
    return 0;
}
