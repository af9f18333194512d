// The live preview of a 3840 × 2160 display, captured at 1920 × 1080 as the application captures
// it: over the simulated Mac's socket, the stream's frames drawn on its thread, decoded on the
// preview's queue and shown in the preview window on a Qt main loop (offscreen), for 10 s in
// colour and 10 s in grayscale.
//
// It prints the frames delivered per second against the 30 the configuration asks (goal: at least
// 29), the main thread's time per frame shown (goal: at most 2 ms; everything the main thread did
// in those seconds, divided by the frames it showed) and the preview queue's time per frame, whose
// difference between grayscale and colour is the grayscale conversion's cost (goal: at most 4 ms),
// beside the conversion alone in-process.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <QApplication>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTimer>

#include "DisplayOpening.h"
#include "app/ui/preview/PreviewPanel.h"
#include "app/ui/preview/ScreenPreview.h"
#include "core/QtScheduler.h"
#include "support/PrivateWorld.h"

using namespace veluna;
using namespace std::chrono_literals;

namespace {

constexpr double kSeconds = 10;

std::string world4K() {
    return R"({"displays": [)" + bench::displayOpening(0, 3840) +
           R"({"ioModeID": 1, "width": 3840, "height": 2160, "pixelWidth": 3840, "pixelHeight": 2160, )"
           R"("refreshRate": 60, "native": true}]}],
           "capture": {"permission": "granted", "applications": [{"name": "Clock", "processID": 5000001,
             "windows": [{"display": "00000000-0000-4000-8000-000000000001", "title": "Clock", "kind": "clock",
                          "frame": {"x": 1200, "y": 700, "width": 1440, "height": 720}}]}]}})";
}

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Windows shown in a plain parent at a quarter of their size, as the desk shows them, without
// the desk's own drawing (which is the simulated Mac's, not the preview's).
class PlainHost final : public ScreenHost {
public:
    void show(QWidget* window, platform::DisplayID, const platform::Rect& frame) override {
        window->setParent(&parent_);
        window->setGeometry(0, 0, int(frame.width / 4), int(frame.height / 4));
        parent_.resize(window->size());
        parent_.show();
    }
    void move(QWidget*, const platform::Rect&) override {}
    void raise(QWidget* window) override { window->raise(); }
    void close(QWidget* window) override {
        window->hide();
        window->setParent(nullptr);
    }

private:
    QWidget parent_;
};

// Runs the main loop until `done` (looked at every 20 ms) or the time is up.
void runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    QEventLoop loop;
    QTimer check, deadline;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    check.start(20);
    deadline.setSingleShot(true);
    deadline.start(limit);
    if (!done()) loop.exec();
}

struct Run {
    double delivered = 0, shownPerSecond = 0, mainMs = 0, queueMs = 0;
};

std::optional<Run> measure(const platform::Platform& system, QtScheduler& scheduler, PreviewStyle style) {
    PlainHost host;
    preview::DeskPreviewWindows windows(host);
    preview::ScreenPreview preview(system, scheduler, windows);
    std::optional<std::string> stopped;
    preview.open(1, "Display 1", style, [&](const auto& m) { stopped = m.value_or("stopped"); });
    runUntil([&] { return preview.hasWindow() || stopped; }, 10s);
    if (!preview.hasWindow()) {
        std::fprintf(stderr, "the preview did not open: %s\n", stopped.value_or("no answer").c_str());
        return std::nullopt;
    }
    const auto output = preview.currentOutput();
    runUntil([&] { return output->shown() >= 5; }, 10s); // under way
    auto queue = scheduler.serialQueue(preview::PreviewOutput::kQueueLabel);
    auto queueTime = [&] {
        std::atomic<double> at = -1;
        queue->async([&] { at = threadSeconds(); });
        while (at < 0)
            std::this_thread::sleep_for(1ms);
        return at.load();
    };
    const auto received0 = output->received(), shown0 = output->shown();
    const double main0 = threadSeconds(), queue0 = queueTime();
    const auto start = std::chrono::steady_clock::now();
    runUntil([] { return false; }, std::chrono::milliseconds(std::int64_t(kSeconds * 1000)));
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double mainSpent = threadSeconds() - main0, queueSpent = queueTime() - queue0;
    const auto received = output->received() - received0, shown = output->shown() - shown0;
    preview.finish(std::nullopt);
    runUntil([] { return false; }, 200ms);
    Run r;
    r.delivered = double(received) / elapsed;
    r.shownPerSecond = double(shown) / elapsed;
    r.mainMs = shown ? mainSpent * 1000 / double(shown) : 0;
    r.queueMs = received ? queueSpent * 1000 / double(received) : 0;
    return r;
}

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules("*.debug=false\nqt.qpa.*=false");
    auto spec = sim::parseWorld(world4K(), "benchmark world");
    if (!spec) {
        std::fprintf(stderr, "%s\n", spec.error().c_str());
        return 1;
    }
    test::PrivateWorld served(std::make_unique<sim::World>(std::move(*spec)));
    auto client = served.connect();
    if (!client) {
        std::fprintf(stderr, "no connection: %s\n", client.error().c_str());
        return 1;
    }
    const auto system = (*client)->platform();
    QtScheduler scheduler;

    const auto colour = measure(system, scheduler, PreviewStyle::floating());
    const auto grey = measure(system, scheduler, PreviewStyle::grayscale());
    if (!colour || !grey) return 1;

    // The conversion alone, in-process, on a 1920 × 1080 frame.
    platform::PixelBuffer frame, into;
    frame.width = 1920;
    frame.height = 1080;
    frame.bytes.assign(std::size_t(1920 * 1080 * 4), 0x7F);
    constexpr int kConversions = 100;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kConversions; ++i)
        preview::grayscale(frame, into);
    const double conversionMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() /
        kConversions;

    std::printf("3840 x 2160 captured at 1920 x 1080, %.0f s each, over the socket\n", kSeconds);
    for (const auto& [name, r] : {std::pair{"colour   ", *colour}, std::pair{"grayscale", *grey}})
        std::printf(
            "  %s: %5.1f frames/s delivered (asked 30, goal >= 29), %5.1f shown; main thread %5.2f ms "
            "per frame shown (goal <= 2); preview queue %5.2f ms per frame\n",
            name, r.delivered, r.shownPerSecond, r.mainMs, r.queueMs);
    std::printf("  grayscale conversion: %5.2f ms per frame on the queue (grayscale less colour; goal <= 4), "
                "%5.2f ms alone in-process\n",
                grey->queueMs - colour->queueMs, conversionMs);
    // The floors: what the configuration allows at best.
    std::printf("  floor: 30.0 frames/s (the minimum frame interval of 1/30 s)\n");
    return 0;
}
