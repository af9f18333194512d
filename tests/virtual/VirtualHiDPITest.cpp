/*
 * Drives the engine that mirrors a monitor onto a virtual display of twice the chosen size,
 * through success, failure and teardown. An enable prepares at once, asks the launcher for a
 * display and, 0.6 s of virtual time after the helper's answer, mirrors the monitor; a session
 * then exists until it is disabled or abandoned. Most tests arrange the world first, start an
 * enable, run the scheduler and compare the report, its time and what is left over. A monitor is
 * pending until its enable has reported, and a retired display stays in the hidden set while it is
 * online.
 */
#include <QCoreApplication>
#include <QLoggingCategory>

#include <fstream>
#include <thread>

#include "engine/model/AppLanguage.h"
#include "engine/virtual/DisplayColorProfile.h"
#include "engine/virtual/IndependentDisplays.h"
#include "engine/virtual/VirtualHiDPI.h"
#include "support/PrivateWorld.h"
#include "virtual/VirtualFixture.h"

using namespace veluna;
using namespace veluna::test;
using platform::kErrorIllegalArgument;
using Kind = VirtualHiDPI::Error::Kind;

namespace {

// Collects what the engine logs, for the few lines the behaviour is seen by (traces included,
// which are off unless asked for).
struct LogCapture {
    // Qt's message handler is a plain function pointer, so the lambda below cannot capture this
    // object and reaches the vector through a static. Only one capture can therefore be active at
    // a time.
    static inline std::vector<std::string>* lines = nullptr;
    std::vector<std::string> captured;
    QtMessageHandler previous;
    LogCapture() {
        lines = &captured;
        QLoggingCategory::setFilterRules("local.veluna.*=true");
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
            if (lines) lines->push_back(m.toStdString());
        });
    }
    ~LogCapture() {
        // The handler goes first and the pointer last, so messages are already routed elsewhere by
        // the time the vector is given up.
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules("");
        lines = nullptr;
    }
    bool contains(std::string_view text) const {
        return std::any_of(captured.begin(), captured.end(),
                           [&](const auto& l) { return l.find(text) != l.npos; });
    }
};

// What an enable reported. An empty result with zero calls means that no report came, which is how
// an ignored enable is told from a failed one.
struct Outcome {
    std::optional<VirtualHiDPI::Result> result;
    TimePoint at{};
    int calls = 0;
};

class Engine : public VirtualFixture {
public:
    using VirtualFixture::VirtualFixture;

    // Shared, because queued work holds the engine too; the fixture's destructor drops that queue.
    std::shared_ptr<VirtualHiDPI> engine = VirtualHiDPI::make(system, scheduler, launcher, profiles());

    // Starts an enable whose report lands in the returned outcome.
    std::shared_ptr<Outcome> enable(platform::DisplayID id, std::optional<Rung> rung = {},
                                    std::optional<double> rate = {}, std::optional<Point> origin = {}) {
        // The callback shares ownership, so a report still lands in live memory when a test has
        // thrown the returned pointer away.
        auto out = std::make_shared<Outcome>();
        // The engine takes the origin before the rate, the reverse of this helper's parameters.
        engine->enable(physical(id), rung, origin, std::nullopt, rate, [this, out](VirtualHiDPI::Result r) {
            out->result = r;
            out->at = scheduler.now();
            ++out->calls;
        });
        return out;
    }
    static VirtualHiDPI::Result failure(Kind kind) { return std::unexpected(VirtualHiDPI::Error::of(kind)); }
    static VirtualHiDPI::Result mirrorFailure(platform::ErrorCode code) {
        return std::unexpected(VirtualHiDPI::Error::mirrorFailed(code));
    }
    // Throws when the monitor has no session, so it is for use after a successful report.
    platform::DisplayID virtualOf(platform::DisplayID id) const {
        return engine->sessions().at(id).virtualID;
    }
};

const std::string kCorvidUUID = "8F2D4C61-0A9B-4E37-B5C8-2D7E1F3A9B02";

TEST_F(Engine, EnableMirrorsAtTwiceTheRungAndReportsAtTheMirrorStep) {
    auto out = enable(kCorvid, Rung{1920, 1080});
    // Preparation leaves the monitor pending; the helper answers on the main queue.
    EXPECT_TRUE(engine->pending().contains(kCorvid));
    // The launcher has been asked from inside enable, before the scheduler ran.
    ASSERT_EQ(launcher.specs.size(), 1u);
    const auto& spec = launcher.specs[0];
    EXPECT_EQ(spec.name, "Corvid QH27 (Veluna)");
    EXPECT_EQ(spec.size, (Size{596.7, 335.6}));
    // The requested size leads the list; stripTarget below relies on that.
    EXPECT_EQ(spec.modes.front(), (Rung{1920, 1080}));
    EXPECT_EQ(spec.modes.size(), 15u);
    EXPECT_EQ(spec.refresh, 60);
    EXPECT_NEAR(spec.red.x, 0.64, 1e-3);
    EXPECT_NEAR(spec.white.y, 0.3290, 1e-3);

    // Delivers the helper's answer without moving the clock: the display is known to the engine,
    // but nothing has been reported.
    scheduler.runUntilIdle();
    ASSERT_EQ(engine->virtualIDs().size(), 1u);
    // Stops 0.01 s short of the mirror step at 0.6 s, to show that the report does not come early.
    scheduler.advance(seconds(0.59));
    EXPECT_FALSE(out->result);
    scheduler.advance(seconds(0.01));
    ASSERT_TRUE(out->result);
    EXPECT_TRUE(out->result->has_value());
    EXPECT_EQ(out->at, seconds(0.6));
    EXPECT_EQ(out->calls, 1);

    EXPECT_TRUE(engine->pending().empty());
    const auto& session = engine->sessions().at(kCorvid);
    auto virtualMode = system.displays->currentMode(session.virtualID).value();
    EXPECT_EQ(
        (std::array{virtualMode.width, virtualMode.height, virtualMode.pixelWidth, virtualMode.pixelHeight}),
        (std::array<std::int64_t, 4>{1920, 1080, 3840, 2160}));
    EXPECT_EQ(system.displays->mirrorsDisplay(kCorvid), session.virtualID);
    EXPECT_EQ(session.currentRung, (Rung{1920, 1080}));
    EXPECT_EQ(session.refreshRate, 60);
    // The panel's timings from fastest to slowest, not just the one in use.
    EXPECT_EQ(session.refreshRates, (std::vector<double>{144, 75, 60}));
    // The monitor's 8-bit limited-range signal became the deepest full-range RGB it offers.
    EXPECT_EQ(session.outputColor, DisplayOutputColor::Result::fullRangeRGB);
    EXPECT_EQ(DisplayOutputColor::current(system, kCorvid), (DisplayOutputColor::Format{10, 1, 0, 0}));
    // Remembered from before the change, as the teardown has to go back to it.
    EXPECT_EQ(session.originalOutputColor, (DisplayOutputColor::Format{8, 0, 0, 0}));
    // The virtual display wears the monitor's profile.
    EXPECT_EQ(system.displays->colorSpaceICCData(session.virtualID),
              system.displays->colorSpaceICCData(kCorvid));
}

TEST_F(Engine, TeardownPutsBackModeOriginAndOutputFormat) {
    // A monitor running 75 Hz at 1920 x 1080, asked for 144 Hz: the panel timing changes first.
    platform::Platform s = system;
    auto c = s.displays->beginConfiguration().value();
    ASSERT_EQ(s.displays->configureDisplayWithDisplayMode(c, kCorvid, modeWithID(kCorvid, 14)), 0);
    ASSERT_EQ(s.displays->configureDisplayOrigin(c, kCorvid, 1512, 40), 0);
    ASSERT_EQ(s.displays->completeConfiguration(c, platform::ConfigureOption::forSession), 0);
    // Read after the set-up above, so the teardown is compared with the altered mode and origin
    // and not with the world's defaults.
    auto originalMode = system.displays->currentMode(kCorvid);
    auto originalOrigin = bounds(kCorvid);

    auto out = enable(kCorvid, Rung{1920, 1080}, 144);
    scheduler.runAll();
    ASSERT_TRUE(out->result && out->result->has_value());
    EXPECT_EQ(engine->sessions().at(kCorvid).refreshRate, 144);
    // The panel itself goes to its full size at the requested rate, while the looks-like size of
    // 1920 x 1080 is left to the virtual display.
    EXPECT_EQ(system.displays->currentMode(kCorvid)->ioDisplayModeID, 12); // 2560 x 1440 at 144 Hz
    auto virtualID = virtualOf(kCorvid);

    engine->disable(kCorvid);
    EXPECT_TRUE(engine->sessions().empty());
    EXPECT_EQ(system.displays->currentMode(kCorvid), originalMode);
    EXPECT_EQ(bounds(kCorvid).x, originalOrigin.x);
    EXPECT_EQ(bounds(kCorvid).y, originalOrigin.y);
    EXPECT_EQ(system.displays->mirrorsDisplay(kCorvid), platform::kNullDisplay);
    EXPECT_EQ(DisplayOutputColor::current(system, kCorvid), (DisplayOutputColor::Format{8, 0, 0, 0}));
    EXPECT_FALSE(online(virtualID));
    EXPECT_EQ(launcher.stops, 1);
}

TEST_F(Engine, RetiredVirtualDisplaysStayHiddenWhileOnline) {
    // Opens a gap between the end of a session and the moment its display goes offline. During
    // that gap the id must still be reported, although no session names it any more.
    launcher.holdStops = true;
    auto out = enable(kCorvid, Rung{2048, 1152});
    scheduler.runUntilIdle();
    auto starting = engine->virtualIDs();
    ASSERT_EQ(starting.size(), 1u); // answered, not yet reported
    scheduler.runAll();
    auto virtualID = virtualOf(kCorvid);
    EXPECT_EQ(*starting.begin(), virtualID);

    engine->disable(kCorvid);
    EXPECT_EQ(engine->virtualIDs(), std::set{virtualID}); // still online
    launcher.releaseStopped();
    EXPECT_TRUE(engine->virtualIDs().empty());
}

TEST_F(Engine, AbandonedSessionsEndWithoutTouchingTheSystem) {
    launcher.holdStops = true; // the displays stay: only the engine could unmirror the monitor now
    auto out = enable(kCorvid, Rung{1920, 1080});
    scheduler.runAll();
    ASSERT_EQ(out->result, VirtualHiDPI::Result{});
    const auto virtualID = virtualOf(kCorvid);
    const auto mode = system.displays->currentMode(kCorvid);
    // With the answer a second away, the second enable is still waiting for its helper when the
    // engine is abandoned.
    launcher.answerDelay = seconds(1);
    auto late = enable(kHalvard);
    ASSERT_FALSE(late->result);

    engine->abandon();
    EXPECT_TRUE(engine->sessions().empty());
    // The stop belongs to the Corvid's session; the late enable has no display yet.
    EXPECT_EQ(launcher.stops, 1);
    EXPECT_EQ(system.displays->mirrorsDisplay(kCorvid), virtualID);
    EXPECT_TRUE(system.displays->currentMode(kCorvid) == mode);
    // A disable would have kept the id here, as the display is still online; abandon forgets it at
    // once.
    EXPECT_TRUE(engine->virtualIDs().empty());
    // The enable in flight belongs to the system that is gone: it fails, and its display is not
    // one this system's lists hide.
    scheduler.runAll();
    EXPECT_EQ(late->result, failure(Kind::creationFailed));
    EXPECT_TRUE(engine->pending().empty());
    EXPECT_TRUE(engine->virtualIDs().empty());
}

TEST_F(Engine, SecondEnableWhilePendingIsIgnored) {
    auto first = enable(kCorvid, Rung{1920, 1080});
    auto second = enable(kCorvid, Rung{2048, 1152});
    scheduler.runAll();
    EXPECT_EQ(first->calls, 1);
    // An ignored enable drops its callback without calling it, so a caller must not wait for a
    // report from it.
    EXPECT_EQ(second->calls, 0);
    EXPECT_EQ(launcher.specs.size(), 1u);
    auto third = enable(kCorvid); // a session exists now
    scheduler.runAll();
    EXPECT_EQ(third->calls, 0);
}

TEST_F(Engine, KeepsTheCurrentSizeWithoutARung) {
    auto out = enable(kCorvid);
    scheduler.runAll();
    ASSERT_TRUE(out->result && out->result->has_value());
    EXPECT_EQ(engine->sessions().at(kCorvid).currentRung, (Rung{2560, 1440}));
}

// Failures found while preparing are reported before enable returns, and leave nothing behind.
TEST_F(Engine, PreparationFailuresReportAtOnce) {
    struct Case {
        const char* what;
        std::optional<Rung> rung;
        std::optional<double> rate;
        VirtualHiDPI::Result expected;
    };
    for (const auto& c :
         {Case{"rung not on the ladder", Rung{1000, 600}, {}, failure(Kind::modeNotFound)},
          Case{"no timing at 75 Hz", Rung{1280, 720}, 75, failure(Kind::refreshUnavailable)}}) {
        // The Corvid has a 75 Hz timing, so the second case needs the other monitor.
        auto id = c.rate ? kHalvard : kCorvid; // the Halvard runs 60 and 50 Hz only
        auto out = enable(id, c.rung, c.rate);
        // No scheduler call comes before this, so the report was made inside enable.
        ASSERT_TRUE(out->result) << c.what;
        EXPECT_EQ(*out->result, c.expected) << c.what;
        EXPECT_TRUE(engine->pending().empty()) << c.what;
    }
    EXPECT_TRUE(launcher.specs.empty());
}

TEST_F(Engine, MirrorFailuresRetryTwiceThenPutTheMonitorBack) {
    auto originalMode = system.displays->currentMode(kCorvid);
    // Three faults cover the first attempt and both retries. With two, the last attempt would go
    // through, as the next test shows for the begin step.
    world->failNext(sim::World::Step::complete, platform::kErrorCannotComplete, 3);
    LogCapture log;
    auto out = enable(kCorvid, Rung{1920, 1080});
    scheduler.runAll();
    ASSERT_TRUE(out->result);
    EXPECT_EQ(*out->result, mirrorFailure(platform::kErrorCannotComplete));
    EXPECT_EQ(out->at, seconds(0.6 + 1.4)); // three attempts, 0.7 s apart
    EXPECT_TRUE(log.contains("0 retries left"));
    EXPECT_TRUE(engine->sessions().empty());
    EXPECT_TRUE(engine->pending().empty());
    EXPECT_EQ(system.displays->currentMode(kCorvid), originalMode);
    EXPECT_EQ(launcher.stops, 1);
    EXPECT_TRUE(engine->virtualIDs().empty()); // retired, and gone
}

TEST_F(Engine, TheThirdMirrorAttemptCanStillSucceed) {
    // The attempts at 0.6 s and 1.3 s fail, and the one at 2.0 s goes through.
    world->failNext(sim::World::Step::begin, platform::kErrorFailure, 2);
    auto out = enable(kCorvid, Rung{1920, 1080});
    scheduler.runAll();
    ASSERT_TRUE(out->result && out->result->has_value());
    EXPECT_EQ(out->at, seconds(2.0));
}

// Faults after the helper answered: every report retires the display, clears pending and leaves
// the monitor unmirrored. Each case runs in a fresh world.
struct AfterAnswer {
    const char* what;
    // Runs on a fresh fixture before the enable, so it can set faults or schedule events at times
    // counted from the start.
    std::function<void(Engine&)> arrange;
    std::optional<Rung> rung;
    VirtualHiDPI::Result expected;
    double at; // seconds after the enable
};

// GoogleTest finds this by its name and parameter types, and then shows the case's name in
// messages instead of its raw bytes. It has to stay in the namespace of AfterAnswer to be found.
void PrintTo(const AfterAnswer& c, std::ostream* os) {
    *os << c.what;
}

// Drops the first mode, which is the requested size, so the virtual display comes up without it.
// The list must not be empty.
void stripTarget(platform::VirtualDisplaySettings& s) {
    s.modes.erase(s.modes.begin());
}

// The times show how far each case gets: 0 is the helper's answer, 0.6 the mirror step, 1.0 a
// further 0.4 s spent on a wrong rate, and 1.2 a further 0.6 s spent on a missing mode. The
// unplugged monitor fails at 0.6 and not at 2.0, so that error is not retried. The table must stay
// above the instantiation that reads it, as both are initialised in the order they are written.
const AfterAnswer kAfterAnswer[] = {
    {"creation refused", [](Engine& e) { e.world->refuseVirtualDisplayCreation(true); }, Rung{1920, 1080},
     std::unexpected(VirtualHiDPI::Error::of(Kind::creationFailed)), 0},
    {"unplugged while waiting",
     [](Engine& e) { e.scheduler.after(seconds(0.3), [&e] { e.world->unplug(kCorvidUUID); }); },
     Rung{1920, 1080}, std::unexpected(VirtualHiDPI::Error::mirrorFailed(kErrorIllegalArgument)), 0.6},
    {"profile refused by the virtual display", [](Engine& e) { e.world->refuseCustomProfiles(true); },
     Rung{1920, 1080}, std::unexpected(VirtualHiDPI::Error::of(Kind::colorProfileUnavailable)), 0.6},
    {"no 2x mode for the rung, rung given", [](Engine& e) { e.launcher.alterSettings = stripTarget; },
     Rung{1920, 1080}, std::unexpected(VirtualHiDPI::Error::of(Kind::modeNotFound)), 1.2},
    {"virtual display at another rate",
     [](Engine& e) {
         e.launcher.alterSettings = [](auto& s) {
             for (auto& m : s.modes)
                 m.refreshRate = 30;
         };
     },
     Rung{1920, 1080}, std::unexpected(VirtualHiDPI::Error::of(Kind::refreshUnavailable)), 1.0},
};

} // namespace

// The fixture is built per case by the test body below.
class EngineFailures : public ::testing::TestWithParam<AfterAnswer> {};

TEST_P(EngineFailures, ReportOnceAndLeaveNothing) {
    // The parameterised class has no engine of its own, so the Engine fixture is built here as a
    // local, with its own world and clock. It is abstract until TestBody is overridden, hence the
    // empty body.
    struct Run : Engine {
        void TestBody() override {}
    } e;
    const auto& c = GetParam();
    c.arrange(e);
    auto out = e.enable(kCorvid, c.rung);
    e.scheduler.runAll();
    ASSERT_TRUE(out->result);
    EXPECT_EQ(*out->result, c.expected);
    EXPECT_EQ(out->calls, 1);
    // The clock of a new fixture starts at 0, so the time of the report is also the time since the
    // enable. The tolerance allows for fractions that a double cannot hold exactly.
    EXPECT_NEAR(toSeconds(out->at), c.at, 1e-9);
    EXPECT_TRUE(e.engine->pending().empty());
    EXPECT_TRUE(e.engine->sessions().empty());
    EXPECT_TRUE(e.engine->virtualIDs().empty());
    EXPECT_EQ(e.system.displays->mirrorsDisplay(kCorvid), platform::kNullDisplay);
}

// Test names cannot hold spaces or punctuation, so "creation refused" becomes "creationrefused".
// The names must still differ from each other after that, or the suite cannot be registered.
INSTANTIATE_TEST_SUITE_P(Table, EngineFailures, ::testing::ValuesIn(kAfterAnswer), [](const auto& info) {
    std::string name = info.param.what;
    // The cast matters because isalnum is undefined for a negative char.
    std::erase_if(name, [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); });
    return name;
});

namespace {

TEST_F(Engine, WithoutARungAFailedSizeFallsBackToTheNextOnTheLadder) {
    launcher.alterSettings = stripTarget; // the first size (the current one) has no 2x mode
    auto out = enable(kCorvid);
    scheduler.runAll();
    ASSERT_TRUE(out->result && out->result->has_value());
    // The table above fails at the same 1.2 s when a rung was given. Without one the engine takes
    // the next size down instead of reporting modeNotFound.
    EXPECT_EQ(out->at, seconds(1.2));
    EXPECT_EQ(engine->sessions().at(kCorvid).currentRung, (Rung{2400, 1350}));
}

TEST_F(Engine, SetRungToASizeWithoutA2xModeKeepsTheOldRung) {
    enable(kCorvid, Rung{1920, 1080});
    scheduler.runAll();
    // Created after the enable has finished, so it holds only lines from the size changes.
    LogCapture log;
    EXPECT_FALSE(engine->setRung(Rung{1000, 600}, kCorvid));
    EXPECT_TRUE(log.contains("no Veluna mode 1000 \u00D7 600 among 30 modes"));
    EXPECT_EQ(engine->sessions().at(kCorvid).currentRung, (Rung{1920, 1080}));
    EXPECT_TRUE(engine->setRung(Rung{2048, 1152}, kCorvid));
    EXPECT_EQ(system.displays->currentMode(virtualOf(kCorvid))->pixelWidth, 4096);
    EXPECT_FALSE(engine->setRung(Rung{2048, 1152}, kHalvard)); // no session
}

TEST_F(Engine, DisableOfAMonitorMirroredElsewhereLeavesItsModeAlone) {
    enable(kCorvid, Rung{1920, 1080});
    scheduler.runAll();
    auto virtualID = virtualOf(kCorvid);
    // The user mirrors the monitor onto the other one meanwhile.
    auto c = system.displays->beginConfiguration().value();
    ASSERT_EQ(system.displays->configureDisplayMirrorOfDisplay(c, kCorvid, kHalvard), 0);
    ASSERT_EQ(system.displays->completeConfiguration(c, platform::ConfigureOption::forSession), 0);
    // Taken after the user's change: disable must leave this state and not go back to the one from
    // before the session.
    auto modeNow = system.displays->currentMode(kCorvid);

    engine->disable(kCorvid);
    EXPECT_TRUE(engine->sessions().empty());
    EXPECT_FALSE(online(virtualID));
    EXPECT_EQ(system.displays->mirrorsDisplay(kCorvid), kHalvard);
    EXPECT_EQ(system.displays->currentMode(kCorvid), modeNow);
}

TEST_F(Engine, AMirrorTheSystemRestoredIsUsedAsItIs) {
    enable(kCorvid, Rung{1920, 1080});
    scheduler.runAll();
    // The helper dies without a teardown; a fresh engine (a restarted application) enables again and
    // the system re-mirrors the monitor onto the re-created display by itself.
    launcher.holdStops = false;
    // Stops the display without telling the engine, so the monitor loses its mirror but no
    // teardown runs.
    engine->sessions().at(kCorvid).display->stop();
    ASSERT_EQ(system.displays->mirrorsDisplay(kCorvid), platform::kNullDisplay);
    // The new engine knows of no session; the old one still has its own and would ignore the
    // enable below.
    engine = VirtualHiDPI::make(system, scheduler, launcher, profiles());

    world->failNext(sim::World::Step::configure, platform::kErrorFailure, 1); // a mirror step would fail
    LogCapture log;
    // The first enable has already moved the clock, so the time is measured from here.
    auto start = scheduler.now();
    auto out = enable(kCorvid, Rung{1920, 1080});
    scheduler.runUntilIdle();
    // The system's own mirror is in place before the engine reaches its mirror step.
    EXPECT_EQ(system.displays->mirrorsDisplay(kCorvid), *engine->virtualIDs().begin());
    scheduler.runAll();
    ASSERT_TRUE(out->result && out->result->has_value());
    EXPECT_TRUE(log.contains("using restored mirror onto"));
    EXPECT_EQ(out->at - start, seconds(0.6 + 0.6)); // no mirror retry; the failed step was the rung switch's
}

TEST_F(Engine, AnOriginOutside32BitsIsNoOrigin) {
    auto before = bounds(kCorvid);
    // Both coordinates lie far outside 32 bits. The enable still succeeds, and the origin is
    // dropped rather than clamped to the nearest value.
    auto out = enable(kCorvid, Rung{1920, 1080}, std::nullopt, Point{1e12, -1e12});
    scheduler.runAll();
    ASSERT_TRUE(out->result && out->result->has_value());
    EXPECT_EQ(bounds(kCorvid).x, before.x);
    EXPECT_EQ(bounds(kCorvid).y, before.y);
    // One more than INT32_MAX gives no pair at all, even though the other coordinate fits.
    EXPECT_FALSE(displayCoordinates({2147483648.0, 0}));
    // Fractions are cut off toward zero before the range counts: -2147483648.9 becomes INT32_MIN
    // and is accepted, and 10.7 becomes 10.
    EXPECT_EQ(displayCoordinates({-2147483648.9, 10.7}),
              (std::pair<std::int32_t, std::int32_t>{INT32_MIN, 10}));
}

TEST(VirtualHiDPIError, DescribesItselfInTheInterfaceLanguage) {
    // The language belongs to a shared object and not to the error, so the texts below depend on
    // this choice.
    AppLanguage::shared().select("en-US");
    EXPECT_EQ(VirtualHiDPI::Error::mirrorFailed(1001).localizedDescription(),
              "Could not mirror the external display (CGError 1001)");
    EXPECT_EQ(VirtualHiDPI::Error::of(Kind::modeNotFound).localizedDescription(),
              "No compatible 2\u00D7 Veluna mode is available");
    // The case name stays the same in every language; the mirror check prints failures in this
    // form.
    EXPECT_EQ(VirtualHiDPI::Error::mirrorFailed(1001).caseName(), "VirtualHiDPI.Error.mirrorFailed(1001)");
    AppLanguage::shared().select("");
}

// Small worlds for the monitors the default world does not have.
constexpr std::string_view kSmallAndRotated = R"({"displays": [
  {"id": 5, "uuid": "55555555-0000-4000-8000-000000000005", "name": "Tern 13", "vendor": 1, "model": 2,
   "serial": 3, "sizeInMillimeters": [0, 0], "origin": {"x": 0, "y": 0}, "currentMode": 1,
   "modes": [{"ioModeID": 1, "width": 1280, "height": 800, "pixelWidth": 1280, "pixelHeight": 800,
              "refreshRate": 60, "native": true},
             {"ioModeID": 2, "width": 1024, "height": 640, "pixelWidth": 1024, "pixelHeight": 640,
              "refreshRate": 60}],
   "primaries": {"red": {"x": 0.68, "y": 0.32}, "green": {"x": 0.265, "y": 0.69},
                 "blue": {"x": 0.15, "y": 0.06}, "white": {"x": 0.3127, "y": 0.329}},
   "outputFormats": [{"bitDepth": 8, "range": 1, "transferFunction": 0, "pixelEncoding": 0}]},
  {"id": 6, "uuid": "66666666-0000-4000-8000-000000000006", "name": "Heron 32", "vendor": 4, "model": 5,
   "serial": 6, "sizeInMillimeters": [700, 400], "origin": {"x": 1280, "y": 0}, "currentMode": 1,
   "rotation": 90,
   "modes": [{"ioModeID": 1, "width": 3840, "height": 2160, "pixelWidth": 3840, "pixelHeight": 2160,
              "refreshRate": 60, "native": true}],
   "outputFormats": [{"bitDepth": 10, "range": 1, "transferFunction": 16, "pixelEncoding": 0}]},
  {"id": 7, "uuid": "77777777-0000-4000-8000-000000000007", "name": "Plain 24", "vendor": 7, "model": 8,
   "serial": 9, "sizeInMillimeters": [527, 296], "origin": {"x": 3440, "y": 0}, "currentMode": 1,
   "factoryProfile": false,
   "modes": [{"ioModeID": 1, "width": 1920, "height": 1080, "pixelWidth": 1920, "pixelHeight": 1080,
              "refreshRate": 60, "native": true}]}
]})";

} // namespace

// Uses the small world instead of the default one: 5 is a small panel without a physical size, 6 a
// rotated monitor with an HDR format, and 7 one without a factory profile.
class OtherMonitors : public VirtualFixture {
public:
    OtherMonitors() : VirtualFixture(worldFrom(kSmallAndRotated)) {}
    std::shared_ptr<VirtualHiDPI> engine = VirtualHiDPI::make(system, scheduler, launcher, profiles());
    // Leaves every option to the engine. The queue is drained before the return, while the
    // captured local still exists; an empty value means that no report came.
    std::optional<VirtualHiDPI::Result> run(platform::DisplayID id) {
        std::optional<VirtualHiDPI::Result> out;
        engine->enable(physical(id), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                       [&](VirtualHiDPI::Result r) { out = r; });
        scheduler.runAll();
        return out;
    }
};

TEST_F(OtherMonitors, ASmallPanelGetsADefaultSizeFromItsOwnLadder) {
    auto out = run(5);
    ASSERT_TRUE(out && out->has_value());
    const auto& session = engine->sessions().at(5);
    EXPECT_GE(session.currentRung.height, 540);
    // The default must be one of the session's own sizes, so that it can be chosen again later.
    EXPECT_NE(std::find(session.ladder.begin(), session.ladder.end(), session.currentRung),
              session.ladder.end());
    // No size in millimetres, and the profile's own primaries.
    const auto& spec = launcher.specs.at(0);
    // The world gives 0 x 0 mm for this monitor, and these values take its place.
    EXPECT_EQ(spec.size, (Size{598, 336}));
    EXPECT_NEAR(spec.red.x, 0.68, 2e-3);
    EXPECT_NEAR(spec.green.y, 0.69, 2e-3);
}

TEST_F(OtherMonitors, HDRAndAMissingProfileRefuseBeforeAnyHelperStarts) {
    EXPECT_EQ(run(6),
              (VirtualHiDPI::Result{std::unexpected(VirtualHiDPI::Error::of(Kind::hdrRequiresNativeMode))}));
    EXPECT_EQ(run(7), (VirtualHiDPI::Result{
                          std::unexpected(VirtualHiDPI::Error::of(Kind::colorProfileUnavailable))}));
    EXPECT_TRUE(launcher.specs.empty());
    EXPECT_TRUE(engine->pending().empty());
}

TEST_F(OtherMonitors, APortraitMonitorGetsAPortraitLadderButLandscapeTimings) {
    // The monitor is turned by 90 degrees, but its only mode is listed as 3840 x 2160. The ladder
    // therefore needs its sides swapped, while the 60 Hz timing is found only if the mode is
    // compared unswapped.
    auto p = physical(6);
    auto current = system.displays->currentMode(6);
    auto modes = Displays::modeInfosWithRefs(system, 6).infos;
    auto ladder = VirtualHiDPI::rungs(system, p, current, modes, std::nullopt);
    ASSERT_FALSE(ladder.empty());
    EXPECT_LT(ladder.front().width, ladder.front().height);
    EXPECT_EQ(VirtualHiDPI::refreshRates(p, modes, current), (std::vector<double>{60}));
}

namespace {

TEST_F(Engine, ACustomProfileGoesOnBothDisplaysOrOnNeither) {
    enable(kCorvid, Rung{1920, 1080});
    scheduler.runAll();
    auto virtualID = virtualOf(kCorvid);
    // A profile file of the user's: the Halvard's profile.
    auto chosen = (profiles().parent_path() / "chosen.icc").string();
    {
        auto bytes = system.displays->colorSpaceICCData(kHalvard).value();
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the engine is asked to read it.
        std::ofstream(chosen, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // The path of the custom profile registered for a display, or empty when it has none. It
    // expects a display whose profiles can be read.
    auto custom = [&](platform::DisplayID d) {
        return DisplayColorProfile::registeredProfiles(system, d)->custom;
    };

    ASSERT_TRUE(engine->setColorProfile(chosen, kCorvid));
    EXPECT_EQ(custom(kCorvid), chosen);
    EXPECT_EQ(custom(virtualID), chosen);
    EXPECT_EQ(system.displays->colorSpaceICCData(virtualID), system.displays->colorSpaceICCData(kHalvard));

    // The virtual display refuses: the monitor keeps what it had.
    world->refuseCustomProfiles(true, *system.displays->uuid(virtualID));
    // The change fails as a whole although only the virtual display refuses it; otherwise the
    // monitor and its mirror would end up with different profiles.
    EXPECT_FALSE(engine->setColorProfile(std::nullopt, kCorvid));
    EXPECT_EQ(custom(kCorvid), chosen);
    // Lifts the refusal, which would otherwise make the reset below fail too.
    world->refuseCustomProfiles(false, *system.displays->uuid(virtualID));

    // Reset: the monitor shows its factory profile, and the virtual display wears that too.
    ASSERT_TRUE(engine->setColorProfile(std::nullopt, kCorvid));
    EXPECT_FALSE(custom(kCorvid));
    EXPECT_EQ(system.displays->colorSpaceICCData(virtualID), system.displays->colorSpaceICCData(kCorvid));
    // The two displays already match here, and that counts as success.
    EXPECT_TRUE(engine->synchronizeColorProfile(kCorvid));
    EXPECT_FALSE(engine->setColorProfile(chosen, kHalvard)); // no session
}

TEST_F(Engine, FullRangeIsAskedForAgainOnRequest) {
    enable(kCorvid, Rung{1920, 1080});
    scheduler.runAll();
    // Puts the signal back to limited range without going through the engine. The session goes on
    // as before, and the explicit request below raises the signal again.
    DisplayOutputColor::restore(system, DisplayOutputColor::Format{8, 0, 0, 0}, kCorvid);
    engine->restoreOutputColor(kCorvid);
    EXPECT_EQ(DisplayOutputColor::current(system, kCorvid), (DisplayOutputColor::Format{10, 1, 0, 0}));
    EXPECT_EQ(engine->sessions().at(kCorvid).outputColor, DisplayOutputColor::Result::fullRangeRGB);
}

} // namespace

namespace {

// A monitor running a 144 Hz mode below its panel size, whose panel timings are 59.94, 60 and
// 30 Hz, that can switch to HDR, and whose UUID hashes to 0.
constexpr std::string_view kOddMonitor = R"({"displays": [
  {"id": 8, "uuid": "ABCDEF01-2345-4678-8ABC-DEF0897B0805", "name": "Odd 27", "vendor": 1, "model": 2,
   "serial": 3, "sizeInMillimeters": [600, 340], "origin": {"x": 0, "y": 0}, "currentMode": 4,
   "modes": [{"ioModeID": 1, "width": 2560, "height": 1440, "pixelWidth": 2560, "pixelHeight": 1440,
              "refreshRate": 59.94, "native": true},
             {"ioModeID": 2, "width": 2560, "height": 1440, "pixelWidth": 2560, "pixelHeight": 1440,
              "refreshRate": 60},
             {"ioModeID": 3, "width": 2560, "height": 1440, "pixelWidth": 2560, "pixelHeight": 1440,
              "refreshRate": 30},
             {"ioModeID": 4, "width": 1920, "height": 1080, "pixelWidth": 1920, "pixelHeight": 1080,
              "refreshRate": 144}],
   "outputFormats": [{"bitDepth": 8, "range": 1, "transferFunction": 0, "pixelEncoding": 0},
                     {"bitDepth": 10, "range": 1, "transferFunction": 16, "pixelEncoding": 0}]}
]})";

class OddMonitor : public VirtualFixture {
public:
    OddMonitor() : VirtualFixture(worldFrom(kOddMonitor)) {}
    std::shared_ptr<VirtualHiDPI> engine = VirtualHiDPI::make(system, scheduler, launcher, profiles());
    // The rung is the same in each call, so the wanted rate is what varies between the cases.
    std::optional<VirtualHiDPI::Result> run(std::optional<double> rate) {
        std::optional<VirtualHiDPI::Result> out;
        engine->enable(physical(8), Rung{1920, 1080}, std::nullopt, std::nullopt, rate,
                       [&](VirtualHiDPI::Result r) { out = r; });
        scheduler.runAll();
        return out;
    }
};

TEST_F(OddMonitor, TimingRatesMatchWithinAFortiethOfAHertz) {
    struct Case {
        std::optional<double> wanted;
        double timing; // 0: refused before any helper starts
    };
    // 59.95 is 0.01 from 59.94 and 0.05 from 60; without a rate the current 144 Hz has no
    // timing, so the fastest is taken.
    for (const auto& c : {Case{59.95, 59.94}, Case{60, 60}, Case{75, 0}, Case{std::nullopt, 60}}) {
        // The launcher's list grows over the cases, so a refusal shows in the count staying the
        // same.
        auto specs = launcher.specs.size();
        auto out = run(c.wanted);
        ASSERT_TRUE(out);
        if (c.timing == 0) {
            EXPECT_EQ(*out, Engine::failure(Kind::refreshUnavailable));
            EXPECT_EQ(launcher.specs.size(), specs);
            continue;
        }
        ASSERT_TRUE(out->has_value()) << out->error().caseName();
        EXPECT_EQ(engine->sessions().at(8).refreshRate, c.timing);
        EXPECT_EQ(launcher.specs.back().refresh, c.timing);
        EXPECT_EQ(launcher.specs.back().serial, 1u); // the UUID's hash is 0
        // An enable for a monitor with a session is ignored without a report, so the next case
        // needs this session ended.
        engine->disable(8);
    }
}

TEST_F(OddMonitor, HDRSeenAtTheRecheckEndsTheSession) {
    // The virtual display runs another rate, so the final check waits 0.4 s; meanwhile the
    // monitor turns to HDR.
    launcher.alterSettings = [](auto& s) {
        for (auto& m : s.modes)
            m.refreshRate = 30;
    };
    // Falls between the mirror step at 0.6 s and the recheck at 1.0 s. The wrong rate by itself
    // would end in refreshUnavailable, as in the table of failures above; HDR takes precedence
    // over it.
    scheduler.after(seconds(0.8), [this] {
        ASSERT_TRUE(DisplayOutputColor::apply(system, {10, 1, 16, 0}, 8));
    });
    // The 144 Hz mode from before the enable, which a session that fails this late must still give
    // back.
    auto before = system.displays->currentMode(8);
    auto out = run(std::nullopt);
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, Engine::failure(Kind::hdrRequiresNativeMode));
    EXPECT_TRUE(engine->sessions().empty());
    EXPECT_TRUE(engine->virtualIDs().empty());
    EXPECT_EQ(system.displays->currentMode(8), before);
    EXPECT_EQ(system.displays->mirrorsDisplay(8), platform::kNullDisplay);
}

// Over the wire, with the server gone: a list that cannot be read is no list without displays.
TEST(UnreadableList, KeepsEveryVirtualDisplayKnownAndHidden) {
    PrivateWorld served(sim::World::builtin());
    auto client = sim::Client::connect(served.socket());
    ASSERT_TRUE(client) << client.error();
    // This platform goes through the socket, while the launcher works on the served world directly
    // and does not need the connection.
    const auto system = (*client)->platform();
    TemporaryFolder folder;
    // Held by pointer so that the queue can be dropped at the end of the test while the engine and
    // the launcher still exist.
    auto scheduler = std::make_unique<ManualScheduler>();
    WorldLauncher launcher(served.world(), *scheduler);
    // The session's display has to be online still when the list becomes unreadable; once seen to
    // be gone, it would no longer be in the hidden set.
    launcher.holdStops = true;
    auto engine = VirtualHiDPI::make(system, *scheduler, launcher, folder.path());
    IndependentDisplays displays(system, launcher);

    engine->enable(Displays::describe(system, kCorvid).value(), Rung{1920, 1080}, std::nullopt, std::nullopt,
                   std::nullopt, [](VirtualHiDPI::Result) {});
    scheduler->runAll();
    ASSERT_EQ(engine->sessions().size(), 1u);
    // Copied now, as disable removes the session it is read from.
    const auto retired = engine->sessions().begin()->second.virtualID;
    engine->disable(kCorvid);
    std::optional<platform::DisplayID> standing;
    displays.create(Rung{1280, 720}, [&](auto id) { standing = id; });
    scheduler->runUntilIdle();
    ASSERT_TRUE(standing);

    served.stopServing();
    // Polls until the client has noticed the lost connection, for at most 10 s, so that the reads
    // below meet a dead connection.
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         (*client)->connected() && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_FALSE(Displays::readOnlineIDs(system));
    // A retired display leaves this set when a list shows that it is gone, and a failed read shows
    // nothing of the kind.
    EXPECT_EQ(engine->virtualIDs(), std::set{retired});
    // Taking the failed read for an empty list would make this call stop and forget a display that
    // is still standing.
    displays.removeOffline();
    EXPECT_EQ(displays.ids(), std::set{*standing});
    EXPECT_TRUE(displays.excludedIDs().contains(*standing));
    EXPECT_EQ(launcher.stops, 1); // the session's only
    scheduler.reset();            // queued work holds the engine and hosts
}

} // namespace
