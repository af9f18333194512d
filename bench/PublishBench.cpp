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

#include "BenchApplication.h"
#include "app/controller/AppDelegate.h"
#include "app/ui/Application.h"
#include "app/ui/DisplayWindowController.h"
#include "app/ui/StatusItem.h"
#include "support/ViewEnvironment.h"

using namespace veluna;

namespace {

using bench::Clock;
using bench::median;
using bench::ms;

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

// One application on the world, console and popover open; `publishes` timed publishes.
Kinds measure(sim::WorldDescription description, bool overSocket, int publishes) {
    bench::BenchApplication rig(std::move(description), overSocket);
    std::vector<double> times[6];
    {
        Application application(rig.environment());
        application.launch();
        rig.settle();
        auto& console = application.console();
        console.show();
        console.togglePopover(application.statusItem().button());
        rig.settle();
        const std::string uuid = console.panels().front().display.uuid;

        auto time = [&](int kind) {
            auto& publish = times[2 * kind];
            auto& drawn = times[2 * kind + 1];
            auto start = Clock::now();
            application.controller().updateControls();
            auto published = Clock::now();
            QApplication::processEvents();
            auto end = Clock::now();
            publish.push_back(ms(published - start));
            drawn.push_back(ms(end - start));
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
