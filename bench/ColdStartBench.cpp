// Cold start of the application: from nothing to the first published snapshot of the displays,
// on the default world served on a private socket (QApplication, one-instance claim, connecting,
// the controller's launch with the status item, the console and the desk). Also the resident
// memory once started. Run under QT_QPA_PLATFORM=offscreen (set when missing).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QStandardPaths>

#include "app/ApplicationRole.h"
#include "support/PrivateWorld.h"

namespace {
long residentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QStandardPaths::setTestModeEnabled(true);
    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    veluna::test::PrivateWorld world(veluna::sim::World::builtin());
    std::vector<double> times;
    long rss = 0;
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        double elapsed = 0;
        int status = veluna::runApplication({.firstSnapshot = [&] {
            elapsed =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            rss = std::max(rss, residentKiB());
            QCoreApplication::exit(0);
        }});
        if (status != 0 || elapsed == 0) {
            std::fprintf(stderr, "run %d ended with status %d before a snapshot\n", i, status);
            return 1;
        }
        times.push_back(elapsed);
        std::fprintf(stderr, "run %d: %.1f ms\n", i, elapsed);
    }
    std::sort(times.begin(), times.end());
    std::printf("cold start to first snapshot: median %.1f ms, min %.1f ms, max %.1f ms (%d runs)\n",
                times[times.size() / 2], times.front(), times.back(), runs);
    std::printf("resident memory at the first snapshot: %.1f MB\n", double(rss) / 1024);
    return 0;
}
