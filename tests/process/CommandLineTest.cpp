#include <gtest/gtest.h>

#include "app/ProcessEntry.h"

using namespace veluna;
using Role = CommandLine::Role;

TEST(CommandLine, ChoosesTheRoleByExactArgumentCountsAndParsableOperands) {
    struct Case {
        std::vector<std::string> args;
        Role role;
    };
    for (const auto& c : std::vector<Case>{
             {{}, Role::application},
             {{"--unrelated"}, Role::application},
             {{"mirror-check", "2", "1280", "720"}, Role::mirrorCheck},
             {{"mirror-check", "+2", "-1280", "+720"}, Role::mirrorCheck},
             {{"mirror-check", "2", "1280x", "720"}, Role::application},
             {{"mirror-check", "-1", "1280", "720"}, Role::application},
             {{"mirror-check", "4294967296", "1280", "720"}, Role::application},
             {{"mirror-check", "4294967295", "1280", "720"}, Role::mirrorCheck},
             {{"mirror-check", "2", "", "720"}, Role::application},
             {{"mirror-check", "2", "9223372036854775808", "720"}, Role::application},
             {{"mirror-check", "2", "1280"}, Role::application},
             {{"mirror-check", "2", "1280", "720", "1"}, Role::application},
             {{"Mirror-check", "2", "1280", "720"}, Role::application},
             {{"--virtual-helper"}, Role::application},
             {{"--virtual-helper", "a", "b"}, Role::application},
             {{"--virtual-helper", "payload"}, Role::virtualHelper},
         }) {
        std::string joined;
        for (auto& a : c.args)
            joined += a + " ";
        EXPECT_EQ(CommandLine::parse(c.args).role, c.role) << joined;
    }
    auto c = CommandLine::parse({"mirror-check", "4294967295", "-9223372036854775808", "720"});
    EXPECT_EQ(c.displayID, 4294967295u);
    EXPECT_EQ(c.rung, (Rung{INT64_MIN, 720}));
}
