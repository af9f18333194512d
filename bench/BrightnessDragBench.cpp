// The release of a brightness drag: how long after the user lets go the monitor records its final
// Set VCP of brightness, beyond the waits a monitor needs, with 3 and 16 monitors that speak DDC/CI.
// The controller runs as the application runs it: on a main loop in real time, its platform over a
// socket, its hardware queue on a real thread with a connection of its own. The console's intents
// come as the console sends them (a level every frame while dragging, then the drafted level once
// more as final), and the controller publishes its panels every frame throughout.
//
// The time is read from the simulated monitor's I2C traffic log. The floor is what the writes must
// wait from the release: 20 ms before each write and 65 ms after each level write, so 85 ms between
// two; a write already under way at the release counts from the one before it. "beyond" is the
// median of (time to the final write − floor), the cost of the queue, the socket and the main loop.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QLoggingCategory>

#include "DisplayOpening.h"
#include "QuietConsole.h"
#include "app/controller/AppDelegate.h"
#include "core/MemoryDefaults.h"
#include "core/RunLoop.h"
#include "sim/World.h"
#include "support/PrivateWorld.h"

using namespace veluna;
using namespace std::chrono_literals;

namespace {

constexpr Duration kBeforeWrite = 20ms;
constexpr Duration kAfterLevelWrite = 65ms;
constexpr Duration kFrame = 16ms;
constexpr int kDragFrames = 20;
constexpr int kDrags = 8;

// A built-in panel and `count` monitors that answer every control the probe reads.
std::string monitorsSpeakingDDC(int count) {
    std::string text = R"({"displays": [)";
    for (int d = 0; d <= count; ++d) {
        text += d ? "," : "";
        text += bench::displayOpening(d, 2560) +
                R"({"ioModeID": 1, "width": 2560, "height": 1440, )"
                R"("pixelWidth": 2560, "pixelHeight": 1440, "refreshRate": 60, "native": true}])";
        if (d)
            text +=
                R"(, "ddc": {"vcp": [{"code": 16, "current": 50, "maximum": 100}, )"
                R"({"code": 18, "current": 70, "maximum": 100}, {"code": 20, "current": 5, "maximum": 11}, )"
                R"({"code": 96, "current": 15, "maximum": 0}, {"code": 98, "current": 30, "maximum": 100}, )"
                R"({"code": 141, "current": 2, "maximum": 2}]})";
        text += "}";
    }
    return text + "]}";
}

bool isBrightnessSet(const sim::world::I2CTraffic& t, const std::string& monitor) {
    return t.write && t.monitor == monitor && t.bytes.size() >= 5 && t.bytes[0] == 0x84 &&
           t.bytes[1] == 0x03 && t.bytes[2] == 0x10;
}

struct Release {
    Duration taken{}; // from the release to the final Set VCP
    Duration floor{}; // the waits the writes must make in that time
};

// From the traffic of one drag: the writes after the release, the floor they had to wait.
std::optional<Release> measure(const std::vector<sim::world::I2CTraffic>& traffic, const std::string& monitor,
                               TimePoint released) {
    std::optional<TimePoint> before;
    std::vector<TimePoint> after;
    for (const auto& t : traffic) {
        if (!isBrightnessSet(t, monitor)) continue;
        if (t.at < released)
            before = t.at;
        else
            after.push_back(t.at);
    }
    if (after.empty()) return std::nullopt;
    // The first write after the release: its 20 ms, and no sooner than 85 ms after the one before
    // (a write already waiting at the release has had its start before it).
    TimePoint first = released + kBeforeWrite;
    if (before) first = std::max(*before + kAfterLevelWrite + kBeforeWrite, std::min(first, after.front()));
    const auto floor = first - released + std::int64_t(after.size() - 1) * (kAfterLevelWrite + kBeforeWrite);
    return Release{after.back() - released, floor};
}

Duration median(std::vector<Duration> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? Duration{} : v[v.size() / 2];
}

double ms(Duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Drags one monitor's brightness back and forth on a world of `monitors`, each drag released once
// its writes were confirmed.
bool run(int monitors) {
    auto spec = sim::parseWorld(monitorsSpeakingDDC(monitors), "bench world");
    if (!spec) {
        std::fprintf(stderr, "%s\n", spec.error().c_str());
        return false;
    }
    test::PrivateWorld served(std::make_unique<sim::World>(std::move(*spec)));
    auto client = served.connect();
    auto companion = client ? (*client)->companion() : std::unexpected(client.error());
    if (!companion) {
        std::fprintf(stderr, "no connection: %s\n", companion.error().c_str());
        return false;
    }
    const std::string uuid = "00000000-0000-4000-8000-000000000002";
    const LevelKey key{uuid, LevelKind::brightness};

    RunLoop loop;
    MemoryDefaults defaults;
    bench::NoHelpers launcher;
    NotificationCenter center;
    AppLanguage language(
        defaults, {"en-US"}, [] { return std::vector<std::string>{"en-US"}; }, center);
    bench::QuietConsole quiet;
    auto controller = AppDelegate::make(AppDelegate::Services{
        .system = (*client)->platform(),
        .scheduler = loop,
        .defaults = defaults,
        .launcher = launcher,
        .language = language,
        .statusMenu = quiet,
        .makeControls =
            [](ConsoleOutlets) { return std::unique_ptr<ConsoleWindow>(new bench::QuietConsole); },
        .preview = quiet,
        .profileFolder = std::filesystem::temp_directory_path() / "veluna-bench-profiles",
        .center = &center,
        .hardwareSystem = (*companion)->platform(),
    });

    std::vector<Release> releases;
    std::vector<Duration> publishes; // one panel publish on the main loop, during the drags
    auto publish = [&] {
        const auto start = loop.now();
        controller->updateControls();
        publishes.push_back(loop.now() - start);
    };
    int drag = 0, frame = 0;
    TimePoint released{};
    const auto startedAt = loop.now();
    std::function<void()> tick = [&] {
        auto& hw = controller->hardware();
        const bool probed = hw.probing.empty() && hw.snapshot(uuid) &&
                            hw.snapshot(uuid)->values.contains(MonitorControl::brightness);
        if (!probed ||
            (frame > kDragFrames && (hw.levelDrafts.contains(key) || hw.activeLevelWrites.contains(key)))) {
            if (loop.now() - startedAt > 60s) {
                std::fprintf(stderr, "the monitors did not settle\n");
                loop.quit(1);
                return;
            }
            if (probed) publish();
            loop.after(kFrame, tick);
            return;
        }
        if (frame > kDragFrames) { // the last drag's writes are confirmed
            if (auto r = measure(served.world().i2cTraffic(), uuid, released)) releases.push_back(*r);
            if (++drag == kDrags) {
                loop.quit(0);
                return;
            }
            frame = 0;
            served.world().clearI2CTraffic();
        }
        const double from = drag % 2 ? 0.8 : 0.5, to = drag % 2 ? 0.5 : 0.8;
        const auto d = controller->externalWithUUID(uuid);
        if (!d) {
            loop.quit(1);
            return;
        }
        if (drag == 0 && frame == 0) publishes.clear(); // those while probing are not a drag's
        const bool release = frame == kDragFrames;
        if (release) released = loop.now();
        const double level = from + (to - from) * std::min(frame + 1, kDragFrames) / kDragFrames;
        controller->perform(DisplayAction{DisplayAction::Level{LevelKind::brightness, level, release}}, *d);
        publish();
        ++frame;
        loop.after(kFrame, tick);
    };
    loop.post([&] {
        controller->applicationDidFinishLaunching();
        loop.after(kFrame, tick);
    });
    const int code = loop.run();
    controller.reset();
    if (code != 0 || releases.empty()) return false;

    std::vector<Duration> taken, floor, beyond;
    for (const auto& r : releases) {
        taken.push_back(r.taken);
        floor.push_back(r.floor);
        beyond.push_back(r.taken - r.floor);
    }
    std::printf("%2d monitors: release → final Set VCP median %6.1f ms, floor %6.1f ms, beyond %5.1f ms "
                "(%zu drags, worst beyond %5.1f ms; one publish %4.1f ms)\n",
                monitors, ms(median(taken)), ms(median(floor)), ms(median(beyond)), releases.size(),
                ms(*std::max_element(beyond.begin(), beyond.end())), ms(median(publishes)));
    return true;
}

} // namespace

int main() {
    QLoggingCategory::setFilterRules("local.veluna.*.info=false");
    bool ok = true;
    for (int monitors : {3, 16})
        ok = run(monitors) && ok;
    return ok ? 0 : 1;
}
