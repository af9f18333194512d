/*
 * Connects a process to the one simulated system behind a socket path, and starts the server when
 * none answers. connectPlatform() gets a descriptor from findOrStart(), wraps it in a Client and
 * checks the protocol before handing it out. A lock file beside the socket lets one process at a
 * time start a server, and launchServer() returns success only once the server has announced
 * itself. The client keeps a dialer that repeats the same search later.
 */
#include "sim/SharedWorld.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/ChildProcess.h"
#include "sim/wire/Socket.h"

namespace veluna::sim {

namespace {

constexpr auto kStartTimeout = std::chrono::seconds(5);
constexpr std::string_view kReady = "velunasim: serving";

// Starts the server detached (its own session, not our child, no descriptor of ours) and waits for
// its first line: the announcement that it listens, or why it could not.
std::expected<void, std::string> launchServer(const SharedWorld& where) {
    std::vector<std::string> args{where.serverExecutable, "--socket", where.socketPath};
    if (where.worldFile) args.insert(args.end(), {"--world", *where.worldFile});
    // Built before the fork because the child must not allocate. The pointers lead into the
    // strings of args, which must not change from here on.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int status[2];
    if (::pipe2(status, O_CLOEXEC) != 0) return std::unexpected(std::string("pipe: ") + std::strerror(errno));
    int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    // Two forks: the first child starts a new session, forks the server and exits at once. The
    // server is then no child of this process, which never has to reap it.
    pid_t first = ::fork();
    if (first == 0) {
        // Only async-signal-safe calls between fork and exec.
        ::setsid();
        pid_t second = ::fork();
        if (second != 0) ::_exit(second < 0 ? 1 : 0);
        ::dup2(null, STDIN_FILENO);
        ::dup2(status[1], STDOUT_FILENO);
        ::dup2(status[1], STDERR_FILENO);
        ::close_range(3, ~0U, 0);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(status[1]);
    if (null >= 0) ::close(null);
    if (first < 0) {
        ::close(status[0]);
        return std::unexpected(std::string("fork: ") + std::strerror(errno));
    }
    // Reaps the short-lived first child; the loop repeats a wait that a signal interrupted.
    while (::waitpid(first, nullptr, 0) < 0 && errno == EINTR) {
    }

    std::string said;
    auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    // Ends at a full line, at 4096 bytes, at the deadline or when the pipe closes. The time left
    // is worked out anew on each round, so output in small pieces cannot stretch the five seconds.
    while (said.find('\n') == std::string::npos && said.size() < 4096) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{status[0], POLLIN, 0};
        int ready = ::poll(&p, 1, int(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char buffer[512];
        ssize_t n = ::read(status[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        said.append(buffer, std::size_t(n));
    }
    ::close(status[0]);
    if (said.starts_with(kReady)) return {};
    while (!said.empty() && (said.back() == '\n' || said.back() == ' '))
        said.pop_back();
    // Nothing was said: the time ran out, or the process ended silently, as it does with code 127
    // when execv fails.
    if (said.empty()) said = where.serverExecutable + " did not start";
    return std::unexpected(said);
}

} // namespace

std::expected<SharedWorld, std::string> SharedWorld::fromEnvironment() {
    SharedWorld where;
    auto path = sim::socketPath();
    if (!path) return std::unexpected(path.error());
    where.socketPath = *path;
    auto own = ChildProcess::ownExecutable();
    if (!own) return std::unexpected("cannot find this program's own executable");
    where.serverExecutable = own->substr(0, own->rfind('/') + 1) + "velunasim";
    // A variable that is set but empty counts as unset.
    if (const char* world = std::getenv(kWorldVariable); world && *world) where.worldFile = world;
    return where;
}

namespace {
// A socket connected to the running server, or to one started now (`started` then).
std::expected<int, std::string> findOrStart(const SharedWorld& where, bool& started) {
    // No socket file, or one that nobody listens on, means that no server runs. Other errors are
    // reported and start nothing.
    auto unreachable = [](int e) { return e == ENOENT || e == ECONNREFUSED; };
    auto fd = connectSocket(where.socketPath);
    if (fd) return *fd;
    if (!unreachable(fd.error())) return std::unexpected(where.socketPath + ": " + std::strerror(fd.error()));
    // Processes starting at the same time take turns here; the first starts the server and the
    // others find it running.
    std::string lockPath = where.socketPath + ".lock";
    // Closed on exec because a flock lasts until every copy of the descriptor is closed; a server
    // that inherited it would keep the others waiting.
    int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock < 0) return std::unexpected(lockPath + ": " + std::strerror(errno));
    while (::flock(lock, LOCK_EX) != 0 && errno == EINTR) {
    }
    std::expected<int, std::string> connected = std::unexpected(std::string());
    // Tried again under the lock, since another process may have started the server during the
    // wait.
    if (fd = connectSocket(where.socketPath); fd) {
        connected = *fd;
    } else {
        // Set before the launch, so it is true even when the launch fails.
        started = true;
        if (auto launched = launchServer(where); !launched)
            connected = std::unexpected(launched.error());
        else if (fd = connectSocket(where.socketPath); fd)
            connected = *fd;
        else
            connected = std::unexpected(where.socketPath + ": " + std::strerror(fd.error()));
    }
    ::close(lock); // releases the lock
    return connected;
}

} // namespace

std::expected<std::unique_ptr<Client>, std::string> connectPlatform(const SharedWorld& where) {
    bool started = false;
    auto fd = findOrStart(where, started);
    if (!fd) return std::unexpected(fd.error());
    auto client = Client::adopt(*fd, where.socketPath);
    if (!client) return client;
    // A server left running from another build answers calls of other names or shapes.
    if (auto protocol = (*client)->checkProtocol(); !protocol)
        return std::unexpected(where.socketPath + ": " + protocol.error());
    // The world file is read by a starting server only, so the note is for a caller that named one
    // and found a server already running.
    if (where.worldFile && !started && where.tellWhenWorldKept)
        std::fprintf(stderr,
                     "veluna: %s=%s applies only when no simulated Mac runs; the one running at %s is kept "
                     "(stop it first with: kill %d)\n",
                     kWorldVariable, where.worldFile->c_str(), where.socketPath.c_str(),
                     int((*client)->serverPid()));
    // A server that is gone is found, or started, again the same way.
    (*client)->setDialer([where] {
        bool started = false;
        return findOrStart(where, started);
    });
    return client;
}

std::expected<std::unique_ptr<Client>, std::string> connectPlatform(bool tellWhenWorldKept) {
    auto where = SharedWorld::fromEnvironment();
    if (!where) return std::unexpected(where.error());
    where->tellWhenWorldKept = tellWhenWorldKept;
    return connectPlatform(*where);
}

} // namespace veluna::sim
