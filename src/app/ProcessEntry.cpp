/*
 * Turns the arguments into a CommandLine and hands its fields to the matching function in Roles,
 * whose result becomes the exit status. runProcessEntry fills closed standard descriptors first,
 * then parses, then switches on the role; help, version and usage errors are answered here without
 * calling a role. The Roles are passed in, so a caller can supply its own functions, while
 * processRoles builds the ones for the real process. Two of those connect to the simulated display
 * system themselves when called, and the third starts the application.
 */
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

namespace {
// `problem` is printed after "veluna: " and followed by a newline, so it needs neither a program
// name nor a line end of its own.
CommandLine usageError(std::string problem) {
    CommandLine c;
    c.role = CommandLine::Role::usageError;
    c.problem = std::move(problem);
    return c;
}
} // namespace

CommandLine CommandLine::parse(const std::vector<std::string>& args) {
    CommandLine c;
    // The default role is the application, so an untouched CommandLine is the answer; returning
    // here also keeps args[0] below within range.
    if (args.empty()) return c;
    const std::string& first = args[0];
    if (first == "mirror-check") {
        // The count includes the command word: "mirror-check 5 1280 720" is four arguments and
        // gives display 5 with the rung 1280 × 720.
        if (args.size() != 4) return usageError("mirror-check takes a display ID, a width and a height");
        auto id = parseUInt32(args[1]);
        if (!id) return usageError("mirror-check: the display ID is not a number from 0 to 4294967295");
        auto width = parseInt64(args[2]);
        auto height = parseInt64(args[3]);
        // Only whether both are whole numbers is decided here; a 0 parses too and reaches the role
        // as it is.
        if (!width || !height)
            return usageError("mirror-check: the width and the height must be whole numbers");
        c.role = Role::mirrorCheck;
        c.displayID = *id;
        c.rung = {*width, *height};
        return c;
    }
    if (first == "--virtual-helper") {
        // Only the application starts this role, with exactly one payload.
        if (args.size() != 2) return usageError("--virtual-helper takes one payload");
        c.role = Role::virtualHelper;
        c.payload = args[1];
        return c;
    }
    if (args.size() == 1 && (first == "--help" || first == "-h")) {
        c.role = Role::help;
        return c;
    }
    if (args.size() == 1 && first == "--version") {
        c.role = Role::version;
        return c;
    }
    // Reached only with further arguments, since the lone forms returned above: "--version x" gets
    // this message instead of the general one.
    if (first == "--help" || first == "-h" || first == "--version")
        return usageError(first + " takes no operands");
    return usageError("unknown command line");
}

std::string usageText() {
    return "Usage:\n"
           "  veluna                                         start the application\n"
           "  veluna mirror-check <display ID> <width> <height>\n"
           "                                                 self-test of virtual Veluna on one monitor\n"
           "  veluna --help | --version\n"
           "mirror-check exits 0 passed, 1 a check failed, 2 not an online external display (or mirrored,\n"
           "or without a mode), 3 no result within 10 seconds, 4 the main loop ended; 64 a command line\n"
           "this program does not take.\n";
}

std::string versionText() {
    return "veluna " VELUNA_VERSION;
}

// The parent is looked up at the moment of the call. Once the process that started this one has
// ended, getppid() names the process that adopted it, and that one is compared.
bool parentRunsSameExecutable() {
    return ChildProcess::sameExecutable(::getppid(), ::getpid());
}

void keepStandardStreamsOpen() {
    // Ascending order matters: when a descriptor is tested, the lower ones have already been
    // filled. With only standard error closed, 0 and 1 pass the test and open() returns 2, so
    // nothing has to be moved.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0) continue;
        // The lowest free descriptor is this one, so the null device takes its place.
        int null = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        // A failed open() gives -1 and leaves this descriptor closed while the loop goes on. Any
        // other number than `fd` is moved into place and its spare copy closed.
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
}

int runProcessEntry(const std::vector<std::string>& args, const Roles& roles) {
    return runProcessEntry(args, roles, std::cout, std::cerr);
}

int runProcessEntry(const std::vector<std::string>& args, const Roles& roles, std::ostream& out,
                    std::ostream& errors) {
    keepStandardStreamsOpen();
    auto command = CommandLine::parse(args);
    switch (command.role) {
    case CommandLine::Role::mirrorCheck:
        return roles.mirrorCheck(command.displayID, command.rung);
    case CommandLine::Role::virtualHelper:
        // Tested here and not inside the role's function, so it holds for whatever Roles the
        // caller passed.
        if (!parentRunsSameExecutable()) return kExitNotOurParent;
        return roles.virtualHelper(command.payload);
    case CommandLine::Role::help:
        out << usageText() << std::flush;
        return 0;
    case CommandLine::Role::version:
        out << versionText() << "\n" << std::flush;
        return 0;
    case CommandLine::Role::usageError:
        errors << "veluna: " << command.problem << "\n" << usageText() << std::flush;
        return kExitUsage;
    // The application runs after the switch, which gives the function a return value on each path.
    // Without a default label, the compiler can warn when a new role has no case.
    case CommandLine::Role::application:
        break;
    }
    return roles.application();
}

// The functions capture nothing, so Roles can be copied freely and no connection is opened before
// one of them is called.
Roles processRoles() {
    Roles roles;
    roles.mirrorCheck = [](std::uint32_t displayID, Rung rung) -> int {
        auto client = sim::connectPlatform();
        if (!client) {
            std::fprintf(stderr, "veluna: no simulated display system: %s\n", client.error().c_str());
            // A failed connection ends with the same status as a display that cannot be used, so a
            // caller tells the two apart by the message on standard error.
            return MirrorCheck::unusableDisplay;
        }
        // The loop is declared before the launcher that is built on it, so it is destroyed after
        // it.
        RunLoop loop;
        HelperLauncher launcher(loop);
        int status =
            runMirrorCheck((*client)->platform(), loop, launcher, std::cout, std::cerr, displayID, rung);
        std::cout.flush();
        return status;
    };
    roles.virtualHelper = [](const std::string& payload) -> int {
        RunLoop loop;
        std::unique_ptr<sim::Client> system; // kept for the life of the display
        VirtualDisplayHelper::serve(
            payload,
            [&]() -> platform::VirtualDisplays* {
                // Its parent already said whether the world file was used.
                auto client = sim::connectPlatform(false);
                if (!client) {
                    std::fprintf(stderr, "veluna: no simulated display system: %s\n", client.error().c_str());
                    return nullptr;
                }
                // The pointer returned next comes from this client's platform, so the client moves
                // out of the callback's local variable, which ends with the call.
                system = std::move(*client);
                return system->platform().virtualDisplays;
            },
            loop);
    };
    roles.application = [] { return runApplication(); };
    return roles;
}

} // namespace veluna
