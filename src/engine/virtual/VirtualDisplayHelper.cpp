#include "engine/virtual/VirtualDisplayHelper.h"

#include <cerrno>
#include <cstdio>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "core/Log.h"
#include "core/RunLoop.h"

namespace veluna {

std::shared_ptr<VirtualDisplayHelper> VirtualDisplayHelper::make(Scheduler& scheduler,
                                                                 std::optional<std::string> executable) {
    return std::shared_ptr<VirtualDisplayHelper>(new VirtualDisplayHelper(scheduler, std::move(executable)));
}

VirtualDisplayHelper::VirtualDisplayHelper(Scheduler& scheduler, std::optional<std::string> executable)
    : scheduler_(scheduler), executable_(std::move(executable)) {}

VirtualDisplayHelper::~VirtualDisplayHelper() {
    stop();
}

void VirtualDisplayHelper::start(const VirtualDisplaySpec& spec, Completion completion) {
    auto payload = spec.payload();
    if (!payload) return completion(std::nullopt);
    start(*payload, std::move(completion));
}

void VirtualDisplayHelper::start(const std::string& payload, Completion completion) {
    if (launched_ || !executable_) return completion(std::nullopt);
    launched_ = true;
    process_ = ChildProcess::spawn(*executable_, {std::string(helperArgument), payload});
    if (!process_) {
        qCWarning(lcVirtual) << "could not start the virtual display helper" << executable_->c_str();
        return completion(std::nullopt);
    }
    pending_ = std::move(completion);

    // The blocking read holds the helper, so that its answer is always delivered or dropped on the
    // main queue, never into a destroyed object.
    std::thread([self = shared_from_this(), process = process_] {
        std::string reply = process->readOutput(4);
        std::uint32_t id = 0;
        if (reply.size() == 4)
            for (int i = 3; i >= 0; --i)
                id = (id << 8) | static_cast<unsigned char>(reply[std::size_t(i)]);
        self->scheduler_.post([self, id] { self->answered(id); });
    }).detach();

    // The time-out holds the helper weakly but the child strongly: a child that has not answered by
    // then is ended even when its helper is already gone, so that it cannot hang on forever.
    std::weak_ptr<VirtualDisplayHelper> weak = shared_from_this();
    scheduler_.after(answerTimeout, [weak, process = process_, replied = replied_] {
        if (*replied) return;
        auto self = weak.lock();
        process->closeInput();
        process->kill();
        if (!self || !self->pending_) return;
        auto completion = std::move(*self->pending_);
        self->pending_.reset();
        qCWarning(lcVirtual) << "virtual display helper did not answer in time";
        completion(std::nullopt);
    });
}

void VirtualDisplayHelper::answered(std::uint32_t id) {
    if (!pending_) return; // the time-out came first
    *replied_ = true;
    auto completion = std::move(*pending_);
    pending_.reset();
    if (id == 0) {
        stop();
        return completion(std::nullopt);
    }
    completion(id);
}

void VirtualDisplayHelper::stop() {
    if (process_) process_->closeInput();
}

} // namespace veluna

// ---------------------------------------------------------------- the child

namespace veluna {

namespace {
[[noreturn]] void end(int status) {
    std::fflush(nullptr);
    ::_exit(status);
}
} // namespace

void VirtualDisplayHelper::serve(const std::string& payload, const ConnectDisplays& connect, RunLoop& loop) {
    // Only the 4-byte reply may ever reach standard output: keep a private copy of it for the
    // reply and point descriptor 1 at standard error before anything else runs, so that no stray
    // print (ours, a library's, or a process started from here) can reach the parent.
    int reply = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (reply < 0) end(kExitBadPayload);
    // Without a standard error (its parent's was closed), stray output goes nowhere.
    if (::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null < 0 || ::dup2(null, STDOUT_FILENO) < 0) end(kExitBadPayload);
        ::close(null);
    }
    // A parent that went away shows as a failed write, not as a signal.
    ::signal(SIGPIPE, SIG_IGN);

    auto spec = VirtualDisplaySpec::fromPayload(payload);
    if (!spec) {
        // The parent sees only the exit status; a person reading the log sees why.
        std::fprintf(stderr, "veluna: virtual display payload refused: %s\n", spec.error().c_str());
        end(kExitBadPayload);
    }

    platform::VirtualDisplays* displays = connect();
    if (!displays) end(kExitNotCreated);
    auto id = displays->createVirtualDisplay(spec->descriptor());
    if (!id || *id == 0) end(kExitNotCreated);

    if (!displays->applySettings(*id, spec->settings())) end(kExitSettingsRefused);

    const unsigned char bytes[4] = {std::uint8_t(*id), std::uint8_t(*id >> 8), std::uint8_t(*id >> 16),
                                    std::uint8_t(*id >> 24)};
    ssize_t written;
    while ((written = ::write(reply, bytes, 4)) < 0 && errno == EINTR) {
    }
    // A parent that is gone cannot use the display: it goes with this process.
    if (written != 4) end(kExitNotCreated);
    ::close(reply);

    // The display lives until our input ends: the parent closed it, or the parent is gone.
    std::thread([&loop] {
        char buffer[256];
        while (true) {
            ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n == 0 || (n < 0 && errno != EINTR)) break;
        }
        loop.post([] { end(kExitDone); });
    }).detach();
    loop.run();
    end(kExitDone); // nothing ends the loop but the watch
}

} // namespace veluna
