#include "app/ProcessEntry.h"

#include <cstdio>
#include <iostream>

#include <fcntl.h>
#include <unistd.h>

#include "app/ApplicationRole.h"
#include "core/ChildProcess.h"
#include "core/Decimal.h"
#include "core/RunLoop.h"
#include "engine/virtual/MirrorCheck.h"
#include "engine/virtual/VirtualDisplayHelper.h"
#include "engine/virtual/VirtualDisplayLauncher.h"
#include "sim/SharedWorld.h"

namespace veluna {

std::optional<std::uint32_t> parseUInt32(const std::string& text) {
    return parseInteger<std::uint32_t>(text);
}
std::optional<std::int64_t> parseInt64(const std::string& text) {
    return parseInteger<std::int64_t>(text);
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
