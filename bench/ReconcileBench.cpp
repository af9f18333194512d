// The cost of one reconciliation pass with four displays of 200 modes each and nothing to change,
// as every display event pays it once its burst has settled.
#include <benchmark/benchmark.h>

#include <QLoggingCategory>

#include "app/controller/AppDelegate.h"
#include "core/ManualScheduler.h"
#include "core/MemoryDefaults.h"
#include "sim/World.h"

using namespace veluna;

namespace {

struct Quiet final : StatusMenu, ConsoleWindow, ScreenPreview, PanelBuilder {
    void createStatusItem() override {}
    void updateStatusItem(const std::vector<DisplayWindow::Panel>&) override {}
    void installMainMenu() override {}
    void show() override {}
    void finish(const std::optional<std::string>&) override {}
    void updateDestination() override {}
    void retitle() override {}
    void updateControls() override {}
    std::optional<NativePanelDetails> nativePanelDetails(const PhysicalDisplay&) override {
        return std::nullopt;
    }
    void dropNativePanelSnapshot() override {}
};

struct NoHelpers final : VirtualDisplayLauncher {
    std::unique_ptr<VirtualDisplayHost> launch(const VirtualDisplaySpec&, Completion completion) override {
        completion(std::nullopt);
        return nullptr;
    }
};

// A built-in panel and three monitors side by side, each with 200 modes.
std::string fourDisplays() {
    std::string text = R"({"displays": [)";
    for (int d = 0; d < 4; ++d) {
        char uuid[40];
        std::snprintf(uuid, sizeof uuid, "00000000-0000-4000-8000-%012d", d + 1);
        text += d ? "," : "";
        text += R"({"id": )" + std::to_string(d + 1) + R"(, "uuid": ")" + uuid + R"(", "name": "Display )" +
                std::to_string(d + 1) + R"(", "vendor": )" + std::to_string(4000 + d) +
                R"(, "model": 7, "serial": )" + std::to_string(100 + d) +
                (d == 0 ? R"(, "builtin": true)" : "") +
                R"(, "sizeInMillimeters": [600, 340], "origin": {"x": )" + std::to_string(d * 3840) +
                R"(, "y": 0}, "currentMode": 1, "modes": [)";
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

void reconcileWithNothingToChange(benchmark::State& state) {
    QLoggingCategory::setFilterRules("local.veluna.*.info=false");
    auto spec = sim::parseWorld(fourDisplays(), "bench world");
    if (!spec) {
        state.SkipWithError(spec.error().c_str());
        return;
    }
    sim::World world(std::move(*spec));
    {
        auto app = world.connect("app");
        ManualScheduler scheduler;
        MemoryDefaults defaults;
        NoHelpers launcher;
        NotificationCenter center;
        AppLanguage language(
            defaults, {"en-US"}, [] { return std::vector<std::string>{"en-US"}; }, center);
        Quiet quiet;
        auto controller = AppDelegate::make(AppDelegate::Services{
            .system = app->platform(),
            .scheduler = scheduler,
            .defaults = defaults,
            .launcher = launcher,
            .language = language,
            .statusMenu = quiet,
            .makeControls = [] { return std::unique_ptr<ConsoleWindow>(new Quiet); },
            .preview = quiet,
            .panels = quiet,
            .profileFolder = std::filesystem::temp_directory_path() / "veluna-bench-profiles",
            .center = &center,
        });
        controller->applicationDidFinishLaunching();
        world.flushEvents();
        scheduler.runAll();
        for (auto _ : state)
            controller->reconcile();
        controller.reset();
        scheduler.runAll();
    }
}
BENCHMARK(reconcileWithNothingToChange)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

} // namespace

BENCHMARK_MAIN();
