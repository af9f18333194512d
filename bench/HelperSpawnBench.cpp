// What a virtual display costs to bring up: spawn of a helper child -> its 4-byte reply (median of
// many runs), and the helper child's peak resident memory, against a private simulated Mac.
//
// This program is also the veluna entry, so that its helper children pass the parent check.
// Usage: bench_HelperSpawnBench [runs]   (default 60)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>

#include <sys/resource.h>
#include <unistd.h>

#include "app/ProcessEntry.h"
#include "core/ChildProcess.h"
#include "engine/virtual/VirtualDisplaySpec.h"
#include "support/PrivateWorld.h"

using namespace veluna;

namespace {
// Peak resident memory of a live process, in KiB (VmHWM).
long peakKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmHWM:")) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}
} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "--virtual-helper") return runProcessEntry(args, processRoles());
    int runs = args.empty() ? 60 : std::max(1, std::atoi(args[0].c_str()));

    std::optional<test::PrivateWorld> served;
    try {
        served.emplace(sim::World::builtin());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    auto own = ChildProcess::ownExecutable().value();

    // The floor: this executable started as a helper by a parent that is not itself (it exits 77
    // at once, having only been loaded).
    {
        auto floor = ChildProcess::spawn("/bin/sh", {"-c", "\"$0\" --virtual-helper x", own});
        floor->waitForExit(std::chrono::seconds(10));
        rusage usage{};
        ::getrusage(RUSAGE_CHILDREN, &usage);
        std::printf("floor (loaded, exits 77): peak %ld KiB\n", usage.ru_maxrss);
    }

    VirtualDisplaySpec spec{"Bench (Veluna)",
                            1,
                            {597.7, 336.2},
                            {0.64, 0.33},
                            {0.3, 0.6},
                            {0.15, 0.06},
                            {0.3127, 0.329},
                            {{1920, 1080}, {1280, 720}, {2560, 1440}},
                            60};
    auto payload = spec.payload().value();
    std::vector<double> ms;
    long peak = 0;
    for (int i = 0; i < runs; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        auto child = ChildProcess::spawn(own, {"--virtual-helper", payload});
        auto reply = child->readOutput(4);
        auto t1 = std::chrono::steady_clock::now();
        if (reply.size() != 4) {
            std::fprintf(stderr, "run %d: no reply\n", i);
            return 1;
        }
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        peak = std::max(peak, peakKiB(child->pid()));
        child->closeInput();
        child->waitForExit(std::chrono::seconds(10));
    }
    std::printf("spawn -> 4-byte reply over %d runs: median %.2f ms, min %.2f ms, max %.2f ms\n", runs,
                median(ms), *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()));
    std::printf("helper child peak resident memory: %ld KiB (%.1f MB)\n", peak, peak / 1024.0);
    return 0;
}
