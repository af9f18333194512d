#pragma once
// A child process with its standard input and output on pipes; standard error is the parent's.
//
// Every pipe end is close-on-exec, so no other child inherits them: the child's input reaches end of
// file exactly when this parent closes its write end (or ends). The child is always reaped, by a
// thread of its own, and can be killed without racing the reaper for a recycled process ID.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace veluna {

class ChildProcess {
public:
    // Starts `executable` with `arguments` (not including argv[0]). Nothing when it cannot start.
    static std::shared_ptr<ChildProcess> spawn(const std::string& executable,
                                               const std::vector<std::string>& arguments);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    // Reads exactly n bytes from the child's output, blocking; fewer when the output ends first.
    std::string readOutput(std::size_t n);
    // Closes the parent's end of the child's input. Idempotent.
    void closeInput();
    // Ends the child at once (SIGKILL) unless it was already reaped.
    void kill();
    // The exit status once the child was reaped: its exit code, or 128 + the signal that ended it.
    std::optional<int> exitStatus() const;
    // Waits (in real time) until the child was reaped; for tests and shut-down.
    bool waitForExit(std::chrono::milliseconds timeout) const;

    // The running program's own executable, symbolic links resolved.
    static std::optional<std::string> ownExecutable();
    // The executable of a process, symbolic links resolved; nothing when it cannot be read.
    static std::optional<std::string> executableOf(pid_t pid);
    // A path that starts the program this process runs, even once its file was replaced or removed
    // on disk (an upgrade while it runs), when the path would name another file or none.
    static std::string runningExecutable();
    // Whether two processes run the same executable file: the file itself, wherever it is linked
    // from, and even when it no longer has a name.
    static bool sameExecutable(pid_t a, pid_t b);

private:
    struct State;
    ChildProcess(pid_t pid, int input, int output);

    pid_t pid_;
    int input_;
    int output_;
    std::shared_ptr<State> state_;
};

} // namespace veluna
