// velunasim: the simulated Mac's display system as a server for every Veluna process of this user.
//
//   velunasim [--socket PATH] [--world FILE]
//
// It serves until it is sent SIGTERM or SIGINT (then removes its socket); the world lives as long
// as the server does. Its first line on standard output announces that it listens, or says why it
// cannot; a process that started it detached reads that line. Detached, it then writes what goes
// wrong to "<socket>.log" and leaves the directory it was started in.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>

#include <QString>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include "sim/World.h"
#include "sim/server/Server.h"
#include "sim/wire/Socket.h"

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

// Standard error goes to the log beside the socket (restarted when it has grown past 1 MiB) and
// the starting directory is let go, both before the server announces itself, so that nothing it
// logs after that line is lost and its starter finds it settled. (The log's line pattern is set
// before any thread starts: threads that log read it.)
void detach(const std::string& log) {
    int file = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    struct stat st {};
    if (file >= 0 && ::fstat(file, &st) == 0 && st.st_size > (1 << 20)) ::ftruncate(file, 0);
    if (file >= 0) {
        ::dup2(file, STDERR_FILENO);
        ::close(file);
    }
    if (::chdir("/") != 0) std::perror("velunasim: /");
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
    const bool detached = !::isatty(STDOUT_FILENO);
    if (detached) qSetMessagePattern(QStringLiteral("%{time yyyy-MM-dd hh:mm:ss} velunasim: %{message}"));

    if (!socket) {
        auto path = sim::socketPath();
        if (!path) return fail(path.error());
        socket = *path;
    }
    // The server leaves its starting directory, so it removes its socket by its full path.
    std::error_code noPath;
    if (auto full = std::filesystem::absolute(*socket, noPath); !noPath) socket = full.string();
    // A socket in a folder that others may write to could be replaced under its clients.
    if (auto safe = sim::checkSocketFolder(*socket); !safe) return fail(safe.error());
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

    if (detached) detach(*socket + ".log");
    std::printf("velunasim: serving %s\n", socket->c_str());
    std::fflush(stdout);
    // Started detached, the one who reads this line stops listening after it.
    if (detached)
        if (int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC); null >= 0) {
            ::dup2(null, STDOUT_FILENO);
            ::close(null);
        }
    int signal = 0;
    while (sigwait(&ending, &signal) != 0) {
    }
    server->reset();
    return 0;
}
