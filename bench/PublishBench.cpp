// The cost of one publish of the console's snapshot with the console window and the popover both
// open: the controller reads the displays, builds their panels and publishes them, and every view
// updates in place. Measured on the default world served on a private socket (the product's path),
// on larger worlds made of more of its monitors (the cost should grow in step with the displays),
// and, beside it, on the default world in-process. Each publish carries a changed display nickname,
// so every view that shows the displays has something to update; a second row publishes nothing
// new. Run under QT_QPA_PLATFORM=offscreen (set when missing).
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

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One application on the world, console and popover open; `publishes` timed publishes.
std::pair<Figures, Figures> measure(sim::WorldDescription description, bool overSocket, int publishes) {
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
    std::vector<double> changed, changedDrawn, same, sameDrawn;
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

        auto time = [&](std::vector<double>& publish, std::vector<double>& drawn) {
            auto start = std::chrono::steady_clock::now();
            application.controller().updateControls();
            auto published = std::chrono::steady_clock::now();
            QApplication::processEvents();
            auto end = std::chrono::steady_clock::now();
            publish.push_back(std::chrono::duration<double, std::milli>(published - start).count());
            drawn.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        };
        for (int i = 0; i < publishes; ++i) {
            console.model().identities().set({i % 2 ? "Desk" : "Studio", DisplayArt::silk, false}, uuid);
            time(changed, changedDrawn);
        }
        for (int i = 0; i < publishes; ++i)
            time(same, sameDrawn);
    }
    scheduler.runUntilIdle();
    return {{median(changed), median(changedDrawn)}, {median(same), median(sameDrawn)}};
}

void report(const char* what, std::size_t displays, std::pair<Figures, Figures> f) {
    std::printf("%-28s %2zu displays: changed nickname %6.2f ms (drawn %6.2f ms), nothing new %6.2f ms "
                "(drawn %6.2f ms)\n",
                what, displays, f.first.publish, f.first.drawn, f.second.publish, f.second.drawn);
}

} // namespace

int main(int argc, char** argv) {
    auto runtime = test::prepareViewEnvironment();
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules("local.veluna.*.info=false");
    const int publishes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    std::printf("one publish with the console window and the popover open, median of %d:\n", publishes);
    for (int extra : {0, 3, 9}) {
        auto world = worldWith(extra);
        const auto displays = world.displays.size();
        report("over the socket", displays, measure(std::move(world), true, publishes));
    }
    auto world = worldWith(0);
    const auto displays = world.displays.size();
    report("in-process", displays, measure(std::move(world), false, publishes));
    return 0;
}
