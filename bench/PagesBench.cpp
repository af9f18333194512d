// The cost of one in-place update of the Arrangement page and of the Color & Hardware page on a
// publish, with the console window open on that page: the controller reads the displays over the
// simulated Mac's socket, builds and publishes the panels (the shown display renamed, so that the
// page has something new to show) and every open view updates in place. The floor is the same
// publish with the console on the Screen Test page, whose view does little; beside both, the
// page's own update for a new snapshot in-process, without the publish. Run under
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
#include "app/ui/advanced/AdvancedControls.h"
#include "app/ui/arrangement/ArrangementControls.h"
#include "support/HdrWorld.h"
#include "support/ViewEnvironment.h"

using namespace veluna;

namespace {

using bench::Clock;
using bench::median;
using bench::ms;

struct Figures {
    double publish = 0, drawn = 0;    // the publish with the page open, views updated (and drawn)
    double floor = 0, floorDrawn = 0; // the same with the Screen Test page open
    double own = 0, ownDrawn = 0;     // the page's own update for a new snapshot, in-process
};

Figures measure(ConsolePage page, platform::DisplayID shownID, int publishes) {
    bench::BenchApplication rig(test::worldWithHDR());
    Figures figures;
    {
        Application application(rig.environment());
        application.launch();
        rig.settle();
        auto& console = application.console();
        auto& model = console.model();
        console.show();
        std::string uuid;
        for (const auto& panel : model.panels())
            if (panel.display.id == shownID) uuid = panel.display.uuid;
        model.setSelectedID(uuid);
        rig.settle();

        // A rename that keeps the display's place in the list, so that the page updates in place.
        int round = 0;
        auto publish = [&](std::vector<double>& views, std::vector<double>& drawn) {
            model.identities().set({round++ % 2 ? "Shown Left" : "Shown Right", DisplayArt::silk, false},
                                   uuid);
            auto start = Clock::now();
            application.controller().updateControls();
            auto published = Clock::now();
            QApplication::processEvents();
            views.push_back(ms(published - start));
            drawn.push_back(ms(Clock::now() - start));
        };
        std::vector<double> times, timesDrawn, floors, floorsDrawn, own, ownDrawn;
        model.setPage(ConsolePage::check);
        rig.settle();
        for (int i = 0; i < publishes; ++i)
            publish(floors, floorsDrawn);
        model.setPage(page);
        rig.settle();
        for (int i = 0; i < publishes; ++i)
            publish(times, timesDrawn);

        // The page alone, given a new snapshot each time.
        const char* name = page == ConsolePage::arrangement ? "arrangementControls" : "advancedControls";
        auto* view = console.window()->findChild<QWidget*>(name);
        if (!view) {
            std::fprintf(stderr, "the page is not shown\n");
            std::exit(1);
        }
        auto shown = *model.selected();
        for (int i = 0; i < publishes; ++i) {
            shown.identity.nickname = i % 2 ? "Shown Left" : "Shown Right";
            auto start = Clock::now();
            if (page == ConsolePage::arrangement)
                static_cast<ArrangementControls*>(view)->setPanel(shown);
            else
                static_cast<AdvancedControls*>(view)->setPanel(shown);
            auto updated = Clock::now();
            view->repaint();
            own.push_back(ms(updated - start));
            ownDrawn.push_back(ms(Clock::now() - start));
        }
        figures = {median(times),       median(timesDrawn), median(floors),
                   median(floorsDrawn), median(own),        median(ownDrawn)};
    }
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    auto environment = test::prepareViewEnvironment();
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules("local.veluna.*.info=false");
    const int publishes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    std::printf(
        "one publish over the socket with the console open on the page, median of %d; the page's own\n"
        "update is the goal (median <= 4 ms):\n",
        publishes);
    for (auto [page, id, what] :
         {std::tuple{ConsolePage::arrangement, platform::DisplayID(3), "Arrangement"},
          std::tuple{ConsolePage::advanced, platform::DisplayID(2), "Color & Hardware"}}) {
        auto f = measure(page, id, publishes);
        std::printf(
            "%-17s publish %6.2f ms (drawn %6.2f ms); floor, on the Screen Test page, %6.2f ms (drawn "
            "%6.2f ms); the page's own update in-process %5.2f ms (drawn %5.2f ms)\n",
            what, f.publish, f.drawn, f.floor, f.floorDrawn, f.own, f.ownDrawn);
    }
    return 0;
}
