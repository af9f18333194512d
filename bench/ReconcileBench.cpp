// The cost of one reconciliation pass, with the panels it publishes, for 1, 4, 16 and 64 displays of
// 200 modes each and nothing to change, as every display event pays it once its burst has settled:
// over the simulated Mac's socket, as the application talks to it (with the round trips one pass
// makes, "round_trips"), and in-process beside it; and the mode list of one display of 200 modes,
// as the console builds it while it draws.
#include <benchmark/benchmark.h>

#include <QLoggingCategory>

#include "DisplayOpening.h"
#include "QuietConsole.h"
#include "app/controller/AppDelegate.h"
#include "core/ManualScheduler.h"
#include "core/MemoryDefaults.h"
#include "sim/World.h"
#include "support/PrivateWorld.h"

using namespace veluna;
using veluna::bench::NoHelpers;
using veluna::bench::QuietConsole;

namespace {

// A built-in panel and monitors side by side, each with 200 modes.
std::string displaysOf200Modes(int count) {
    std::string text = R"({"displays": [)";
    for (int d = 0; d < count; ++d) {
        text += d ? "," : "";
        text += bench::displayOpening(d, 3840);
        for (int m = 0; m < 200; ++m) {
            const int width = 3840 - (m / 4) * 40, height = width * 9 / 16;
            const int rates[] = {60, 75, 120, 144};
            text += m ? "," : "";
            text += R"({"ioModeID": )" + std::to_string(m + 1) + R"(, "width": )" + std::to_string(width) +
                    R"(, "height": )" + std::to_string(height) + R"(, "pixelWidth": )" +
                    std::to_string(width) + R"(, "pixelHeight": )" + std::to_string(height) +
                    R"(, "refreshRate": )" + std::to_string(rates[m % 4]) +
                    (m < 4 ? R"(, "native": true)" : "") + "}";
        }
        text += "]}";
    }
    return text + "]}";
}

// One pass after another on a settled world of `state.range(0)` displays, its platform reached
// over a socket when `state.range(1)` is set.
void reconcileWithNothingToChange(benchmark::State& state) {
    QLoggingCategory::setFilterRules("local.veluna.*.info=false");
    auto spec = sim::parseWorld(displaysOf200Modes(int(state.range(0))), "bench world");
    if (!spec) {
        state.SkipWithError(spec.error().c_str());
        return;
    }
    test::PrivateWorld served(std::make_unique<sim::World>(std::move(*spec)));
    auto& world = served.world();
    std::unique_ptr<sim::World::Connection> local;
    std::unique_ptr<sim::Client> remote;
    platform::Platform system;
    if (state.range(1) != 0) {
        auto client = served.connect();
        if (!client) {
            state.SkipWithError(client.error().c_str());
            return;
        }
        remote = std::move(*client);
        system = remote->platform();
    } else {
        local = world.connect();
        system = local->platform();
    }
    {
        ManualScheduler scheduler;
        MemoryDefaults defaults;
        NoHelpers launcher;
        NotificationCenter center;
        AppLanguage language(
            defaults, {"en-US"}, [] { return std::vector<std::string>{"en-US"}; }, center);
        QuietConsole quiet;
        auto controller = AppDelegate::make(AppDelegate::Services{
            .system = system,
            .scheduler = scheduler,
            .defaults = defaults,
            .launcher = launcher,
            .language = language,
            .statusMenu = quiet,
            .makeControls = [](ConsoleOutlets) { return std::unique_ptr<ConsoleWindow>(new QuietConsole); },
            .preview = quiet,
            .profileFolder = std::filesystem::temp_directory_path() / "veluna-bench-profiles",
            .center = &center,
        });
        controller->applicationDidFinishLaunching();
        world.flushEvents();
        scheduler.runAll();
        const auto before = remote ? remote->roundTrips() : 0;
        for (auto _ : state)
            controller->reconcile();
        if (remote)
            state.counters["round_trips"] =
                double(remote->roundTrips() - before) /
                double(std::max<benchmark::IterationCount>(state.iterations(), 1));
        controller.reset();
        scheduler.runAll();
    }
}
BENCHMARK(reconcileWithNothingToChange)
    ->ArgNames({"displays", "socket"})
    ->ArgsProduct({{1, 4, 16, 64}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

void resolutionGroupsOf200Modes(benchmark::State& state) {
    DisplayWindow::Panel panel;
    const double rates[] = {60, 75, 120, 144};
    for (int m = 0; m < 200; ++m) {
        const std::int64_t width = 3840 - (m / 8) * 40, height = width * 9 / 16;
        const bool veluna = (m / 4) % 2 == 1;
        panel.nativeModes.push_back({.displayID = 2,
                                     .ioDisplayModeID = m + 1,
                                     .width = veluna ? width / 2 : width,
                                     .height = veluna ? height / 2 : height,
                                     .pixelWidth = width,
                                     .pixelHeight = height,
                                     .refreshRate = rates[m % 4]});
    }
    for (int r = 0; r < 12; ++r)
        panel.rungs.push_back({1920 - r * 80, (1920 - r * 80) * 9 / 16});
    panel.virtualRefreshRate = 60;
    panel.mode = panel.nativeModes[10];
    for (auto _ : state)
        benchmark::DoNotOptimize(panel.resolutionGroups(false, state.range(0) != 0));
}
BENCHMARK(resolutionGroupsOf200Modes)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

} // namespace

BENCHMARK_MAIN();
