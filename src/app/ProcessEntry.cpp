#include "app/ProcessEntry.h"

#include <charconv>
#include <cstdio>
#include <iostream>

#include <fcntl.h>
#include <unistd.h>

#include "app/ui/ApplicationRole.h"
#include "core/ChildProcess.h"
#include "core/RunLoop.h"
#include "engine/virtual/MirrorCheck.h"
#include "engine/virtual/VirtualDisplayHelper.h"
#include "engine/virtual/VirtualDisplayLauncher.h"
#include "sim/Client.h"

namespace veluna {
namespace {
template <class T> std::optional<T> parseDecimal(const std::string& text) {
    std::string_view digits(text);
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty() || digits.front() == '+' || digits.front() == '-') return std::nullopt;
    // Parse the magnitude unsigned, then apply the sign within the type's range.
    std::uint64_t magnitude = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    if (!negative) {
        if (magnitude > std::uint64_t(std::numeric_limits<T>::max())) return std::nullopt;
        return T(magnitude);
    }
    if constexpr (std::is_unsigned_v<T>) {
        if (magnitude != 0) return std::nullopt;
        return T(0);
    } else {
        if (magnitude > std::uint64_t(std::numeric_limits<T>::max()) + 1) return std::nullopt;
        return magnitude == std::uint64_t(std::numeric_limits<T>::max()) + 1 ? std::numeric_limits<T>::min()
                                                                             : -T(magnitude);
    }
}
} // namespace

std::optional<std::uint32_t> parseUInt32(const std::string& text) {
    return parseDecimal<std::uint32_t>(text);
}
std::optional<std::int64_t> parseInt64(const std::string& text) {
    return parseDecimal<std::int64_t>(text);
}

CommandLine CommandLine::parse(const std::vector<std::string>& args) {
    CommandLine c;
    if (args.size() == 4 && args[0] == "mirror-check") {
        auto id = parseUInt32(args[1]);
        auto width = parseInt64(args[2]);
        auto height = parseInt64(args[3]);
        if (id && width && height) {
            c.role = Role::mirrorCheck;
            c.displayID = *id;
            c.rung = {*width, *height};
        }
    } else if (args.size() == 2 && args[0] == "--virtual-helper") {
        c.role = Role::virtualHelper;
        c.payload = args[1];
    }
    return c;
}

bool parentRunsSameExecutable() {
    return ChildProcess::sameExecutable(::getppid(), ::getpid());
}

void keepStandardStreamsOpen() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0) continue;
        // The lowest free descriptor is this one, so the null device takes its place.
        int null = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
}

int runProcessEntry(const std::vector<std::string>& args, const Roles& roles) {
    keepStandardStreamsOpen();
    auto command = CommandLine::parse(args);
    switch (command.role) {
    case CommandLine::Role::mirrorCheck:
        return roles.mirrorCheck(command.displayID, command.rung);
    case CommandLine::Role::virtualHelper:
        if (!parentRunsSameExecutable()) return kExitNotOurParent;
        return roles.virtualHelper(command.payload);
    case CommandLine::Role::application:
        break;
    }
    return roles.application();
}

Roles processRoles() {
    Roles roles;
    roles.mirrorCheck = [](std::uint32_t displayID, Rung rung) -> int {
        auto client = sim::connectPlatform();
        if (!client) {
            std::fprintf(stderr, "veluna: no simulated display system: %s\n", client.error().c_str());
            return MirrorCheck::unusableDisplay;
        }
        RunLoop loop;
        HelperLauncher launcher(loop);
        int status = runMirrorCheck((*client)->platform(), loop, launcher, std::cout, displayID, rung);
        std::cout.flush();
        return status;
    };
    roles.virtualHelper = [](const std::string& payload) -> int {
        RunLoop loop;
        std::unique_ptr<sim::Client> system; // kept for the life of the display
        VirtualDisplayHelper::serve(
            payload,
            [&]() -> platform::VirtualDisplays* {
                auto client = sim::connectPlatform();
                if (!client) {
                    std::fprintf(stderr, "veluna: no simulated display system: %s\n", client.error().c_str());
                    return nullptr;
                }
                system = std::move(*client);
                return system->platform().virtualDisplays;
            },
            loop);
    };
    roles.application = [] { return runApplication(); };
    return roles;
}

} // namespace veluna
