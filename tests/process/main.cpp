// The process tests' executable is also a veluna entry: started with "--virtual-helper" by a test,
// it is a real helper child whose parent runs the same executable. Started with
// "--replace-self-then-start-helper" and a payload, it is a parent whose executable file is
// replaced on disk (as an upgrade does) before it starts one helper; it prints the helper's answer
// (0 for none).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/ProcessEntry.h"
#include "core/ChildProcess.h"
#include "core/ManualScheduler.h"
#include "engine/virtual/VirtualDisplayHelper.h"

namespace {
int replaceSelfThenStartHelper(const std::string& payload) {
    using namespace std::chrono_literals;
    auto own = veluna::ChildProcess::ownExecutable();
    if (!own) return 1;
    {
        // The new file need not be a program: only that it is another file matters.
        std::ofstream upgrade(*own + ".new");
        upgrade << "#!/bin/sh\nexit 1\n";
    }
    std::filesystem::permissions(*own + ".new", std::filesystem::perms::owner_all);
    std::filesystem::rename(*own + ".new", *own);

    veluna::ManualScheduler scheduler;
    auto helper = veluna::VirtualDisplayHelper::make(scheduler);
    std::optional<std::optional<std::uint32_t>> answer;
    helper->start(payload, [&](std::optional<std::uint32_t> id) { answer = id; });
    while (!answer && scheduler.waitForPosted(10s))
        scheduler.runUntilIdle();
    std::printf("%u\n", answer && *answer ? **answer : 0u);
    std::fflush(stdout);
    helper->stop();
    if (auto child = helper->process()) child->waitForExit(10s);
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "--virtual-helper")
        return veluna::runProcessEntry(args, veluna::processRoles());
    if (args.size() == 2 && args[0] == "--replace-self-then-start-helper")
        return replaceSelfThenStartHelper(args[1]);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
