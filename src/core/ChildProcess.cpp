#include "core/ChildProcess.h"

#include <cerrno>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace veluna {

struct ChildProcess::State {
    mutable std::mutex mutex;
    mutable std::condition_variable exited;
    std::optional<int> status;
};

namespace {
void closeQuietly(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}
} // namespace

ChildProcess::ChildProcess(pid_t pid, int input, int output)
    : pid_(pid), input_(input), output_(output), state_(std::make_shared<State>()) {
    // The reaper waits without reaping first (WNOWAIT), so that kill() under the same lock can
    // never hit a process ID that was already given to someone else.
    std::thread([pid, state = state_] {
        siginfo_t info{};
        while (::waitid(P_PID, pid_t(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
        }
        std::lock_guard lock(state->mutex);
        int raw = 0;
        while (::waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
        }
        state->status = WIFEXITED(raw) ? WEXITSTATUS(raw) : WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : -1;
        state->exited.notify_all();
    }).detach();
}

ChildProcess::~ChildProcess() {
    closeQuietly(input_);
    closeQuietly(output_);
}

std::shared_ptr<ChildProcess> ChildProcess::spawn(const std::string& executable,
                                                  const std::vector<std::string>& arguments) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0) return nullptr;
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return nullptr;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 onto 0 and 1 clears close-on-exec for the child's copies only.
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(executable.c_str()));
    for (const auto& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    pid_t pid = -1;
    int rc = ::posix_spawn(&pid, executable.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The child's ends belong to the child alone.
    ::close(in[0]);
    ::close(out[1]);
    if (rc != 0) {
        ::close(in[1]);
        ::close(out[0]);
        return nullptr;
    }
    return std::shared_ptr<ChildProcess>(new ChildProcess(pid, in[1], out[0]));
}

std::string ChildProcess::readOutput(std::size_t n) {
    std::string data(n, '\0');
    std::size_t got = 0;
    while (got < n) {
        ssize_t r = ::read(output_, data.data() + got, n - got);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += std::size_t(r);
    }
    data.resize(got);
    return data;
}

void ChildProcess::closeInput() {
    closeQuietly(input_);
}

void ChildProcess::kill() {
    std::lock_guard lock(state_->mutex);
    if (!state_->status) ::kill(pid_, SIGKILL);
}

std::optional<int> ChildProcess::exitStatus() const {
    std::lock_guard lock(state_->mutex);
    return state_->status;
}

bool ChildProcess::waitForExit(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(state_->mutex);
    return state_->exited.wait_for(lock, timeout, [&] { return state_->status.has_value(); });
}

std::optional<std::string> ChildProcess::executableOf(pid_t pid) {
    char buffer[PATH_MAX];
    std::string link = "/proc/" + std::to_string(pid) + "/exe";
    ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
    if (n <= 0) return std::nullopt;
    buffer[n] = '\0';
    // The link names the resolved file already; resolve once more for paths with links inside.
    char resolved[PATH_MAX];
    if (!::realpath(buffer, resolved)) return std::string(buffer);
    return std::string(resolved);
}

std::optional<std::string> ChildProcess::ownExecutable() {
    return executableOf(::getpid());
}

std::string ChildProcess::runningExecutable() {
    // Resolved in the new child before it runs anything else, where it still names our file.
    return "/proc/self/exe";
}

bool ChildProcess::sameExecutable(pid_t a, pid_t b) {
    // stat follows the link to the file itself, which a replaced or removed file still is.
    struct stat first {
    }, second{};
    if (::stat(("/proc/" + std::to_string(a) + "/exe").c_str(), &first) != 0) return false;
    if (::stat(("/proc/" + std::to_string(b) + "/exe").c_str(), &second) != 0) return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

} // namespace veluna
