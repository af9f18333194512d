#include <gtest/gtest.h>

#include <sstream>

#include "app/ProcessEntry.h"
#include "core/ChildProcess.h"

using namespace veluna;
using Role = CommandLine::Role;

TEST(CommandLine, ChoosesTheRoleByExactArgumentCountsAndParsableOperands) {
    struct Case {
        std::vector<std::string> args;
        Role role;
    };
    // The operands are tried at their limits. A display ID is an unsigned 32-bit number:
    // 4294967295 is accepted, 4294967296 and -1 are not. Width and height are signed 64-bit
    // numbers, so 9223372036854775808, one above the largest, is refused, while -1280 parses:
    // being a number is all that is asked of a size here. A leading plus is accepted, but trailing
    // letters and an empty operand are not.
    for (const auto& c : std::vector<Case>{
             {{}, Role::application},
             {{"--unrelated"}, Role::usageError},
             {{"mirror-check", "2", "1280", "720"}, Role::mirrorCheck},
             {{"mirror-check", "+2", "-1280", "+720"}, Role::mirrorCheck},
             {{"mirror-check", "2", "1280x", "720"}, Role::usageError},
             {{"mirror-check", "-1", "1280", "720"}, Role::usageError},
             {{"mirror-check", "4294967296", "1280", "720"}, Role::usageError},
             {{"mirror-check", "4294967295", "1280", "720"}, Role::mirrorCheck},
             {{"mirror-check", "2", "", "720"}, Role::usageError},
             {{"mirror-check", "2", "9223372036854775808", "720"}, Role::usageError},
             {{"mirror-check"}, Role::usageError},
             {{"mirror-check", "2", "1280"}, Role::usageError},
             {{"mirror-check", "2", "1280", "720", "1"}, Role::usageError},
             {{"Mirror-check", "2", "1280", "720"}, Role::usageError},
             {{"mirrorcheck", "2", "1280", "720"}, Role::usageError},
             {{"--virtual-helper"}, Role::usageError},
             {{"--virtual-helper", "a", "b"}, Role::usageError},
             {{"--virtual-helper", "payload"}, Role::virtualHelper},
             {{"--help"}, Role::help},
             {{"-h"}, Role::help},
             {{"--help", "mirror-check"}, Role::usageError},
             {{"--version"}, Role::version},
             {{"--version", "x"}, Role::usageError},
             {{""}, Role::usageError},
         }) {
        std::string joined;
        for (auto& a : c.args)
            joined += a + " ";
        EXPECT_EQ(CommandLine::parse(c.args).role, c.role) << joined;
    }
    // The table looks only at roles. This reads the operands back at the ends of their ranges,
    // where a narrower type or a lost sign would change them.
    auto c = CommandLine::parse({"mirror-check", "4294967295", "-9223372036854775808", "720"});
    EXPECT_EQ(c.displayID, 4294967295u);
    EXPECT_EQ(c.rung, (Rung{INT64_MIN, 720}));
}

// What the entry prints and the status it ends with, for the command lines that run no role.
TEST(CommandLine, HelpVersionAndUsageErrorsPrintAndEndWithoutStartingARole) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out, errors; // the start of each; empty: nothing
    };
    const std::string usage = usageText();
    // The three refusals have different reasons: a known command with the wrong number of
    // operands, one with an operand that is not a number, and an unknown command. Each puts its
    // reason before the usage text.
    for (const auto& c : std::vector<Case>{
             {{"--help"}, 0, usage, ""},
             {{"--version"}, 0, versionText() + "\n", ""},
             {{"mirror-check", "2"},
              kExitUsage,
              "",
              "veluna: mirror-check takes a display ID, a width and a height\n" + usage},
             {{"mirror-check", "2", "1280x", "720"},
              kExitUsage,
              "",
              "veluna: mirror-check: the width and the height must be whole numbers\n" + usage},
             {{"mirror-chek", "2", "1280", "720"}, kExitUsage, "", "veluna: unknown command line\n" + usage},
         }) {
        bool ran = false;
        Roles roles;
        roles.application = [&] { return ran = true, 0; };
        roles.mirrorCheck = [&](std::uint32_t, Rung) { return ran = true, 0; };
        roles.virtualHelper = [&](const std::string&) { return ran = true, 0; };
        std::ostringstream out, errors;
        // The first argument labels the failures, so a case here needs at least one.
        EXPECT_EQ(runProcessEntry(c.args, roles, out, errors), c.status) << c.args[0];
        EXPECT_FALSE(ran) << c.args[0];
        // Usage that was asked for goes to standard output; after a mistake it goes to the error
        // stream, and the other stream stays empty.
        EXPECT_EQ(out.str(), c.out) << c.args[0];
        EXPECT_EQ(errors.str(), c.errors) << c.args[0];
    }
    EXPECT_TRUE(versionText().starts_with("veluna ")) << versionText();
    // "veluna " is 7 characters long, so something has to follow it.
    EXPECT_GT(versionText().size(), 7u);
    EXPECT_NE(usageText().find("veluna mirror-check <display ID> <width> <height>"), std::string::npos);
}

// The executable itself, with no display server and a simulator socket that cannot be: help and the
// version come back at once, a mistyped role is refused, and none of them starts the application;
// the application itself says that no display server answers, instead of Qt's abort.
TEST(CommandLine, TheExecutableAnswersAtOnceWithoutADisplayServer) {
    using namespace std::chrono_literals;
    struct Case {
        std::string setting; // of the environment
        std::string arguments;
        int status;
        std::string start; // of what it prints on standard output and error together
    };
    for (const auto& c : std::vector<Case>{
             {"", "--version", 0, versionText() + "\n"},
             {"", "--help", 0, "Usage:\n"},
             {"", "mirror-chek 2 1920 1080", kExitUsage, "veluna: unknown command line\nUsage:\n"},
             {"", "mirror-check 2 1920", kExitUsage, "veluna: mirror-check takes"},
             {"", "", 1, "veluna: no display server: DISPLAY is not set; start one and name it"},
             {"export DISPLAY=:65000;", "", 1,
              "veluna: no display server answers at DISPLAY=:65000; start one"},
         }) {
        // The display variables are unset first, so that the machine running the test does not
        // matter, and only then may `setting` name a display again. The path after the script
        // becomes `$0`, while the arguments are part of the script and are split into words by the
        // shell. `exec` replaces the shell, so the status and a kill concern the application
        // itself.
        auto child = ChildProcess::spawn(
            "/bin/sh", {"-c",
                        "unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM; " + c.setting +
                            " VELUNA_SIM_SOCKET=/nonexistent/sim.sock exec \"$0\" " + c.arguments + " 2>&1",
                        std::string(VELUNA_BINARY_DIR) + "/src/app/veluna"});
        ASSERT_TRUE(child);
        child->closeInput();
        std::string output;
        // An empty chunk marks the end of the output. Reading comes before waiting, because a
        // child that fills the pipe would block and never exit.
        for (std::string chunk; !(chunk = child->readOutput(4096)).empty();)
            output += chunk;
        // Limits the wait, so that an application that starts up instead of answering fails its
        // case rather than hanging the run.
        if (!child->waitForExit(10s)) child->kill();
        EXPECT_EQ(child->exitStatus(), c.status) << c.arguments << "\n" << output;
        // Only the start is compared, as the rest of the usage and of the longer messages is not
        // spelled out in the table.
        EXPECT_TRUE(output.starts_with(c.start)) << c.arguments << "\n" << output;
    }
}
