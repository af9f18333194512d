// The Display Modes page on a monitor with 200 native modes (and its virtual sizes): the cost of
// one keystroke in the search field and of one publish while the page shows.
//
// Per keystroke: the catalogue alone (the deciding logic, in-process), the keystroke through the
// page (the field, the catalogue and every widget updated in place), and as its floor the mode
// list the catalogue is built on (every mode at every rate, grouped), which no build can skip.
// Per publish, on the world served on a private socket (the product's path) and in-process beside
// it: the controller's publish with every view updated while the page shows, and the page's own
// update in place, beside its floor, the catalogue it shows built on its own.
// Run under QT_QPA_PLATFORM=offscreen (set when missing).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QToolButton>

#include "BenchApplication.h"
#include "app/controller/AppDelegate.h"
#include "app/pages/ModeCatalogue.h"
#include "app/ui/Application.h"
#include "app/ui/DisplayWindowController.h"
#include "app/ui/console/ConsoleContent.h"
#include "app/ui/modes/ModeBrowser.h"
#include "support/ViewEnvironment.h"

using namespace veluna;

namespace {

using bench::Clock;
using bench::median;
using bench::ms;

// The default world with its 2560 × 1440 monitor offering 200 native modes: 40 sizes of its shape
// at five rates, every other size drawn at twice its pixels too.
sim::WorldDescription worldWith200Modes(std::string& uuid) {
    auto world = sim::defaultWorld();
    for (auto& display : world.displays) {
        auto current = std::ranges::find_if(
            display.modes, [&](const auto& m) { return m.ioDisplayModeID == display.currentMode; });
        if (current == display.modes.end() || current->width != 2560) continue;
        uuid = display.uuid;
        const auto kept = *current;
        display.modes = {kept};
        std::int32_t io = 1000;
        const double rates[] = {60, 75, 100, 120, 144};
        for (int i = 0; display.modes.size() < 200; ++i) {
            const std::int64_t w = 2560 - 32 * (i / 2 + 1), h = w * 9 / 16;
            const std::int64_t scale = i % 2 ? 2 : 1;
            for (double rate : rates) {
                if (display.modes.size() >= 200) break;
                sim::ModeDescription m = kept;
                m.ioDisplayModeID = io++;
                m.width = w;
                m.height = h;
                m.pixelWidth = w * scale;
                m.pixelHeight = h * scale;
                m.refreshRate = rate;
                m.native = false;
                display.modes.push_back(m);
            }
        }
        break;
    }
    return world;
}

struct Typing {
    double floor = 0, catalogue = 0, keystroke = 0;
};
struct Publishing {
    double page = 0, floor = 0, update = 0;
};

void typeKey(QLineEdit* field, QChar c) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(field, &release);
}

void measure(bool overSocket, int rounds, Typing* typing, Publishing& publishing) {
    std::string uuid;
    auto description = worldWith200Modes(uuid);
    bench::BenchApplication rig(std::move(description), overSocket);
    {
        Application application(rig.environment());
        application.launch();
        rig.settle();
        auto& console = application.console();
        console.model().setSelectedID(uuid);
        console.model().setPage(ConsolePage::display);
        console.show();
        rig.settle();
        auto* browser = console.content()->modeBrowser();
        auto shown = console.model().selected();
        if (!browser || !shown || shown->nativeModes.size() < 200) {
            std::fprintf(stderr, "the monitor's page did not open with its 200 modes\n");
            std::exit(1);
        }

        if (typing) {
            const std::string query = "2560 x 1440 60 hz";
            std::vector<double> floor, catalogue, keystroke;
            for (int r = 0; r < rounds; ++r) {
                browser->findChild<QToolButton*>("clearSearch")->click();
                ModeBrowserState state;
                for (std::size_t i = 1; i <= query.size(); ++i) {
                    state.setSearch(query.substr(0, i));
                    auto start = Clock::now();
                    auto groups = shown->resolutionGroups(false, true);
                    auto grouped = Clock::now();
                    auto built = buildCatalogue(*shown, state);
                    auto end = Clock::now();
                    floor.push_back(ms(grouped - start));
                    catalogue.push_back(ms(end - grouped));
                    start = Clock::now();
                    typeKey(browser->searchField(), QChar(query[i - 1]));
                    keystroke.push_back(ms(Clock::now() - start));
                    if (groups.empty() || built.allGroups.empty()) std::exit(1);
                }
            }
            *typing = {median(floor), median(catalogue), median(keystroke)};
            // The clear button empties the page's search too.
            browser->findChild<QToolButton*>("clearSearch")->click();
        }

        auto publish = [&](int round) {
            console.model().identities().set(
                {round % 2 ? "Studio Left" : "Studio Right", DisplayArt::silk, false}, uuid);
            auto start = Clock::now();
            application.controller().updateControls();
            return ms(Clock::now() - start);
        };
        std::vector<double> page, floor, update;
        for (int r = 0; r < rounds; ++r) {
            page.push_back(publish(r));
            auto start = Clock::now();
            browser->refresh();
            auto refreshed = Clock::now();
            auto built = buildCatalogue(*console.model().selected(), browser->state());
            floor.push_back(ms(Clock::now() - refreshed));
            update.push_back(ms(refreshed - start));
            if (built.groups.empty()) std::exit(1);
        }
        publishing = {median(page), median(floor), median(update)};
    }
}

} // namespace

int main(int argc, char** argv) {
    auto runtime = test::prepareViewEnvironment();
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules("local.veluna.*.info=false");
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
    Typing typing;
    Publishing socket, inProcess;
    measure(true, rounds, &typing, socket);
    measure(false, rounds, nullptr, inProcess);
    std::printf("the Display Modes page of a monitor with 200 native modes, medians of %d rounds:\n", rounds);
    std::printf("per keystroke of a search: catalogue %6.3f ms, through the page %6.3f ms "
                "(floor, the mode list grouped: %6.3f ms; goal: catalogue <= 1 ms)\n",
                typing.catalogue, typing.keystroke, typing.floor);
    for (auto [what, f] : {std::pair{"over the socket", socket}, std::pair{"in-process", inProcess}})
        std::printf("one publish %-16s %6.2f ms with every view; the page's own update %6.3f ms "
                    "(floor, its catalogue built: %6.3f ms; goal: update <= 4 ms)\n",
                    what, f.page, f.update, f.floor);
    return 0;
}
