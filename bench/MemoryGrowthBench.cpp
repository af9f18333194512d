// What the application's memory does over a long run: the whole application (status item, console,
// popover, desk, controller, engine) on a world served on a private socket, as the application
// reaches the shared one, with real helper children. It turns virtual Veluna on and off on one
// monitor, and opens the size menu, the tools menus, the popover's scenes menu and the popover, each many
// times, and reports the heap in use and the resident memory after the first 100 and after the last round of
// each. The goal: no growth after the first 100 (within 1 MB). Time is virtual (the steps of an enable and
// the reconciliation's delays pass at once); helper children and the socket are real.
//
// This program is also the veluna entry, so that its helper children pass the parent check.
// Usage: bench_MemoryGrowthBench [rounds]   (default 1000, at least 100)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include <malloc.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QStandardPaths>

#include "BenchApplication.h"
#include "app/ProcessEntry.h"
#include "app/ui/Application.h"
#include "app/ui/DisplayWindowController.h"
#include "app/ui/popover/CompactModePicker.h"
#include "engine/model/AppLanguage.h"
#include "engine/virtual/VirtualDisplayLauncher.h"
#include "support/ViewEnvironment.h"

using namespace veluna;

namespace {

long residentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmRSS:")) return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

// Bytes the allocator has handed out and not had back, after Qt's deferred deletions ran.
double heapMB() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    struct mallinfo2 info = ::mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024 * 1024);
}

// Real helper children, counting the answers still to come: virtual time waits for them.
class AnsweredLauncher final : public VirtualDisplayLauncher {
public:
    explicit AnsweredLauncher(Scheduler& scheduler) : helpers_(scheduler) {}
    std::unique_ptr<VirtualDisplayHost> launch(const VirtualDisplaySpec& spec,
                                               Completion completion) override {
        ++waiting;
        return helpers_.launch(spec, [this, completion = std::move(completion)](std::optional<DisplayID> id) {
            --waiting;
            completion(id);
        });
    }
    int waiting = 0;

private:
    HelperLauncher helpers_;
};

// Runs the application until it is quiet: posted work, Qt's events, replies of helper children
// (waited for in real time) and the timers of virtual time, until `done` holds and a further three
// virtual seconds passed.
class Driver {
public:
    Driver(ManualScheduler& scheduler, const AnsweredLauncher& launcher)
        : scheduler_(scheduler), launcher_(launcher) {}

    bool settle(const std::function<bool()>& done) {
        Duration quiet{};
        for (int step = 0; step < 20000; ++step) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (scheduler_.runUntilIdle() > 0) continue;
            bool starting = launcher_.waiting > 0;
            if (scheduler_.waitForPosted(std::chrono::milliseconds(starting ? 50 : 1))) continue;
            if (starting) continue; // a helper child's reply is on its way: time waits for it
            scheduler_.advance(seconds(0.1));
            quiet = done() ? quiet + seconds(0.1) : Duration{};
            if (quiet >= seconds(3)) return true;
        }
        return false;
    }

private:
    ManualScheduler& scheduler_;
    const AnsweredLauncher& launcher_;
};

struct Figures {
    double heap = 0;
    long resident = 0;
};

Figures now() {
    return {heapMB(), residentKiB()};
}

// Runs `round` `rounds` times and prints the memory after 100 and after the last.
bool measure(const char* what, int rounds, const std::function<bool()>& round) {
    Figures first;
    for (int i = 1; i <= rounds; ++i) {
        if (!round()) {
            std::fprintf(stderr, "%s: round %d did not finish\n", what, i);
            return false;
        }
        if (i == 100) first = now();
        if (i % 100 == 0) std::fprintf(stderr, "%s: %d\n", what, i);
    }
    Figures last = now();
    double growth = last.heap - first.heap;
    std::printf("%-28s heap %.2f MB at 100, %.2f MB at %d (%+.2f MB, %+.1f KB per round); resident %.1f MB "
                "-> %.1f MB%s\n",
                what, first.heap, last.heap, rounds, growth, growth * 1024 / std::max(1, rounds - 100),
                first.resident / 1024.0, last.resident / 1024.0, growth > 1 ? "  ** grows" : "");
    std::fflush(stdout);
    return true;
}

void pressEscape(QWidget* widget) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

// Opens a menu as a click does and closes it with Esc.
void openAndClose(QMenu* menu) {
    menu->popup(QPoint(100, 100));
    QCoreApplication::processEvents();
    pressEscape(menu);
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "--virtual-helper") return runProcessEntry(args, processRoles());
    int rounds = args.empty() ? 1000 : std::max(100, std::atoi(args[0].c_str()));

    auto runtimeFolder = test::prepareViewEnvironment();
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Veluna");
    QApplication::setApplicationName("Veluna");
    QApplication::setQuitOnLastWindowClosed(false);
    AppLanguage::shared().select("en-US");

    std::optional<bench::BenchApplication> rig;
    try {
        rig.emplace();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    auto& scheduler = rig->scheduler;
    AnsweredLauncher launcher(scheduler);
    auto application = std::make_unique<Application>(rig->environment(launcher));
    application->launch();
    auto& controller = application->controller();
    Driver driver(scheduler, launcher);
    if (!driver.settle([] { return true; })) return 1;

    auto& console = application->console();
    auto& model = console.model();
    std::optional<DisplayWindow::Panel> monitor;
    for (const auto& panel : model.panels())
        if (!panel.builtIn && panel.connected && !panel.rungs.empty()) monitor = panel;
    if (!monitor) {
        std::fprintf(stderr, "the world has no monitor for virtual Veluna\n");
        return 1;
    }
    const PhysicalDisplay display = monitor->display;
    const Figures launched = now();
    std::printf("%d rounds of each, over %s; the floor, once launched: heap %.2f MB, resident %.1f MB\n",
                rounds, rig->socket().c_str(), launched.heap, launched.resident / 1024.0);

    bool ok = measure("enable/disable cycles", rounds, [&] {
        model.send(display, DisplayAction{DisplayAction::ToggleVeluna{}});
        if (!driver.settle([&] { return controller.hidpi().sessions().contains(display.id); })) return false;
        model.send(display, DisplayAction{DisplayAction::ToggleVeluna{}});
        return driver.settle([&] { return controller.hidpi().sessions().empty(); });
    });

    QWidget* button = application->statusItem().button();
    auto* popover = console.popover();
    auto* picker = popover->findChild<QWidget*>(QString::fromStdString("tile-" + display.uuid))
                       ->findChild<CompactModePicker*>("compactModePicker");
    if (!button || !picker) {
        std::fprintf(stderr, "no status item or size menu\n");
        return 1;
    }
    ok = ok && measure("size menu openings", rounds, [&] {
             openAndClose(picker->sizes()->menu());
             return true;
         });
    ok = ok && measure("status item tools menu", rounds, [&] {
             console.showToolsMenu(button);
             QCoreApplication::processEvents();
             if (QWidget* menu = QApplication::activePopupWidget()) pressEscape(menu);
             return driver.settle([] { return QApplication::activePopupWidget() == nullptr; });
         });
    auto* tools = console.window()->findChild<QToolButton*>("toolsMenu");
    ok = ok && tools && measure("console tools menu", rounds, [&] {
             openAndClose(tools->menu());
             return true;
         });
    QMenu* scenes = popover->findChild<QToolButton*>("scenesMenu")->menu();
    ok = ok && measure("popover scenes menu", rounds, [&] {
             openAndClose(scenes);
             return true;
         });
    ok = ok && measure("popover openings", rounds, [&] {
             console.togglePopover(button);
             if (!driver.settle([&] { return console.popoverVisible(); })) return false;
             console.togglePopover(button);
             return driver.settle([&] { return !console.popoverVisible(); });
         });

    application.reset();
    scheduler.runUntilIdle();
    return ok ? 0 : 1;
}
