// The cost of one publish of the console's snapshot with the console window and the popover both
// open: the controller reads the displays, builds their panels and publishes them, and every view
// updates in place. Measured on the default world served on a private socket (the product's path),
// on larger worlds made of more of its monitors (the cost should grow in step with the displays),
// and, beside them, on the same worlds in-process. Three kinds of publish: a display renamed so
// that it keeps its place (every view that shows the displays updates in place), renamed so that
// the displays sort anew (rows and tiles are made again), and nothing new. Run under
// QT_QPA_PLATFORM=offscreen (set when missing).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QLoggingCategory>
#include <QSettings>
#include <QTemporaryDir>

#include "app/controller/AppDelegate.h"
#include "app/ui/Application.h"
#include "app/ui/DisplayWindowController.h"
#include "app/ui/StatusItem.h"
#include "core/ManualScheduler.h"
#include "core/MemoryDefaults.h"
#include "sim/SimulatedRuntime.h"
#include "support/ApplicationRig.h"
#include "support/PrivateWorld.h"
#include "support/ViewEnvironment.h"
#include "support/WorldLauncher.h"

using namespace veluna;

namespace {

// The default world with `extra` more copies of its last monitor beside the others.
sim::WorldDescription worldWith(int extra) {
    auto world = sim::defaultWorld();
    const auto model = world.displays.back();
    for (int i = 0; i < extra; ++i) {
        auto copy = model;
        copy.id = model.id + 1 + i;
        char uuid[40];
        std::snprintf(uuid, sizeof uuid, "D4A7B913-5E2C-4F86-A03B-%012X", 0x100 + i);
        copy.uuid = uuid;
        copy.serial = model.serial + 1 + i;
        copy.origin.x = model.origin.x + 4000 * (i + 1);
        world.displays.push_back(copy);
    }
    return world;
}

struct Figures {
    double publish = 0; // the controller's publish, views updated
    double drawn = 0;   // the same with the repaint that follows
};
struct Kinds {
    Figures inPlace, reordered, same;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One application on the world, console and popover open; `publishes` timed publishes.
Kinds measure(sim::WorldDescription description, bool overSocket, int publishes) {
    std::unique_ptr<test::PrivateWorld> served;
    std::unique_ptr<sim::World> local;
    std::unique_ptr<sim::Client> client;
    std::unique_ptr<sim::World::Connection> connection;
    platform::AllServices* services = nullptr;
    sim::World* world = nullptr;
    if (overSocket) {
        served = std::make_unique<test::PrivateWorld>(std::make_unique<sim::World>(std::move(description)));
        auto connected = served->connect();
        if (!connected) {
            std::fprintf(stderr, "no connection: %s\n", connected.error().c_str());
            std::exit(1);
        }
        client = std::move(*connected);
        services = client.get();
        world = &served->world();
    } else {
        local = std::make_unique<sim::World>(std::move(description));
        connection = local->connect();
        services = connection.get();
        world = local.get();
    }
    sim::SimulatedRuntime runtime(world->libraries(), *services);
    const platform::Platform system = runtime.install(services->platform());
    ManualScheduler scheduler;
    MemoryDefaults defaults;
    QTemporaryDir folder;
    QSettings settings(folder.filePath("settings.ini"), QSettings::IniFormat);
    test::WorldLauncher launcher(*world, scheduler);
    std::vector<double> times[6];
    {
        Application application({.system = system,
                                 .scheduler = scheduler,
                                 .defaults = defaults,
                                 .settings = settings,
                                 .launcher = launcher,
                                 .loginFolder = folder.filePath("autostart").toStdString(),
                                 .executable = "/usr/bin/veluna"});
        auto settle = [&] {
            test::settleWorld(*world, scheduler);
            QApplication::processEvents();
        };
        application.launch();
        settle();
        auto& console = application.console();
        console.show();
        console.togglePopover(application.statusItem().button());
        settle();
        const std::string uuid = console.panels().front().display.uuid;

        auto time = [&](int kind) {
            auto& publish = times[2 * kind];
            auto& drawn = times[2 * kind + 1];
            auto start = std::chrono::steady_clock::now();
            application.controller().updateControls();
            auto published = std::chrono::steady_clock::now();
            QApplication::processEvents();
            auto end = std::chrono::steady_clock::now();
            publish.push_back(std::chrono::duration<double, std::milli>(published - start).count());
            drawn.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        };
        // The first display is a monitor whose name sorts first; "Corvid" keeps it there.
        auto rename = [&](const char* nickname) {
            console.model().identities().set({nickname, DisplayArt::silk, false}, uuid);
        };
        for (int i = 0; i < publishes; ++i) {
            rename(i % 2 ? "Corvid Left" : "Corvid Right");
            time(0);
        }
        for (int i = 0; i < publishes; ++i) {
            rename(i % 2 ? "Zenith" : "Corvid Right");
            time(1);
        }
        for (int i = 0; i < publishes; ++i)
            time(2);
    }
    scheduler.runUntilIdle();
    auto figures = [&](int kind) { return Figures{median(times[2 * kind]), median(times[2 * kind + 1])}; };
    return {figures(0), figures(1), figures(2)};
}

void report(const char* what, std::size_t displays, const Kinds& k) {
    auto row = [&](const char* kind, const Figures& f) {
        std::printf("%-16s %2zu displays, %-22s %7.2f ms (drawn %7.2f ms)\n", what, displays, kind, f.publish,
                    f.drawn);
    };
    row("renamed in place:", k.inPlace);
    row("renamed, sorted anew:", k.reordered);
    row("nothing new:", k.same);
}

} // namespace

int main(int argc, char** argv) {
    auto runtime = test::prepareViewEnvironment();
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules("local.veluna.*.info=false");
    const int publishes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    std::printf("one publish with the console window and the popover open, median of %d:\n", publishes);
    for (bool overSocket : {true, false})
        for (int extra : {0, 3, 9}) {
            auto world = worldWith(extra);
            const auto displays = world.displays.size();
            report(overSocket ? "over the socket" : "in-process", displays,
                   measure(std::move(world), overSocket, publishes));
        }
    return 0;
}
