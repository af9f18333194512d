/*
 * Checks moving displays relative to each other through the controller: by side and offset, by
 * making one main, by refused and failing moves, and by the return of a remembered layout. The
 * fixture launches the app with two displays left. The tests then act through the controller or
 * through a separate connection that stands for the user, and read the outcome from the display
 * frames, the stored preferences and the display's message. A move made by the user is followed by
 * settle(), which lets the controller run what the move caused.
 */
#include <mutex>
#include <string>
#include <vector>

#include <QtGlobal>

#include "controller/ControllerFixture.h"
#include "engine/model/Arrangement.h"

using namespace veluna;
using namespace veluna::test;

namespace {

// The warnings logged while it lives.
class LoggedWarnings {
public:
    // A Qt message handler is a plain function pointer, so the lambda can capture nothing; the
    // list and its lock are static for that reason. Two of these objects alive at once would share
    // the list, and the second would empty it.
    LoggedWarnings() {
        std::lock_guard lock(mutex());
        list() = {};
        // Other message types are dropped, and nothing is passed on to the previous handler while
        // this one is installed.
        previous_ =
            qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
                std::lock_guard lock(mutex());
                if (type == QtWarningMsg) list().push_back(text.toStdString());
            });
    }
    ~LoggedWarnings() { qInstallMessageHandler(previous_); }
    std::vector<std::string> warnings() const {
        std::lock_guard lock(mutex());
        return list();
    }

private:
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::vector<std::string>& list() {
        static std::vector<std::string> l;
        return l;
    }
    QtMessageHandler previous_;
};

// The built-in panel (main, at the origin) and the Halvard monitor; the Corvid is unplugged.
class Arranging : public ControllerFixture {
public:
    Arranging() {
        world->unplug(kCorvidUUID);
        launch();
        settle();
    }
    // Works over a connection of its own, as another process would. The change is made for the
    // session, since that connection ends when the function returns. An ASSERT that fails here
    // leaves this helper but not the calling test.
    void moveByTheUser(DisplayID id, std::int32_t x, std::int32_t y) {
        auto user = world->connect();
        auto config = user->beginConfiguration().value();
        ASSERT_EQ(user->configureDisplayOrigin(config, id, x, y), 0);
        ASSERT_EQ(user->completeConfiguration(config, platform::ConfigureOption::forSession), 0);
        world->flushEvents();
    }
};

TEST_F(Arranging, PlacesBesideEachSideOfTheReferenceWithAnOffset) {
    for (auto side : DisplaySide::allCases()) {
        SCOPED_TRACE(std::string(side.rawValue()));
        controller->place(side, physical(kHalvard), kBuiltinUUID, 100);
        EXPECT_EQ(frame(kHalvard).origin, side.origin(frame(kHalvard).size, frame(kBuiltin), 100));
        // The reference sits at the origin, so left and above give the monitor negative
        // coordinates; main must not pass to it even then.
        EXPECT_TRUE(system.displays->isMain(kBuiltin));
        EXPECT_FALSE(message(kHalvardUUID));
        auto prefs = Store(defaults).prefs(kHalvardUUID).value();
        EXPECT_EQ(prefs.placement, side);
        EXPECT_EQ(prefs.placementReference, kBuiltinUUID);
        EXPECT_EQ(prefs.placementOffset, 100);
    }
}

TEST_F(Arranging, PlacingTheMainDisplayMovesTheOtherAndStoresTheInverse) {
    controller->place(DisplaySide::left, physical(kBuiltin), kHalvardUUID, 40);
    EXPECT_EQ(frame(kBuiltin).origin, (Point{0, 0}));
    EXPECT_EQ(DisplaySide(frame(kBuiltin), frame(kHalvard)), DisplaySide::left);
    auto inverse = Store(defaults).prefs(kHalvardUUID).value();
    EXPECT_EQ(inverse.placement, DisplaySide::right);
    EXPECT_EQ(inverse.placementReference, kBuiltinUUID);
    // The stored offset is compared with where the monitor ended up, not with an assumed negation
    // of the 40 passed in.
    EXPECT_EQ(inverse.placementOffset,
              DisplaySide(DisplaySide::right).offset(frame(kHalvard).origin, frame(kBuiltin)));

    // Centred, the main display stays and the reference goes to the opposite side.
    controller->place(DisplaySide::above, physical(kBuiltin), kHalvardUUID, std::nullopt);
    EXPECT_EQ(frame(kBuiltin).origin, (Point{0, 0}));
    EXPECT_EQ(DisplaySide(frame(kHalvard), frame(kBuiltin)), DisplaySide::below);

    EXPECT_TRUE(controller->makeMain(kHalvard));
    EXPECT_TRUE(system.displays->isMain(kHalvard));
    EXPECT_EQ(frame(kHalvard).origin, (Point{0, 0}));
    // Halvard was below, so moving it to the origin shifts the built-in panel too and keeps it
    // above.
    EXPECT_EQ(DisplaySide(frame(kBuiltin), frame(kHalvard)), DisplaySide::above);
}

TEST_F(Arranging, AnOverlappingPlacementChangesNothingAndSaysSo) {
    moveByTheUser(kHalvard, 1512, 0);
    settle();
    auto references = controller->placementReferencesFor(kHalvard);
    ASSERT_EQ(references.size(), 1u);
    EXPECT_EQ(references[0].name, "Built-in display");
    // A move onto the built-in panel is refused; so is a placement the system does not complete.
    EXPECT_FALSE(controller->applyDisplayOrigin({100, 100}, kHalvard, references));
    EXPECT_EQ(frame(kHalvard).origin, (Point{1512, 0}));
    world->failNext(sim::World::Step::complete, platform::kErrorFailure);
    // Created right before the placement, so the list holds the warnings of that call and none
    // from the refused move.
    LoggedWarnings log;
    controller->place(DisplaySide::below, physical(kHalvard), kBuiltinUUID, 0);
    EXPECT_EQ(controller->message(kHalvardUUID), "macOS could not apply this display position.");
    // The reason reaches the log once, beside the user's text.
    EXPECT_EQ(log.warnings(),
              std::vector<std::string>{kHalvardUUID + std::string(": the placement did not stick")});
    EXPECT_EQ(frame(kHalvard).origin, (Point{1512, 0}));
}

TEST_F(Arranging, ARememberedArrangementComesBackForTheSameDisplays) {
    controller->place(DisplaySide::below, physical(kHalvard), kBuiltinUUID, 0);
    const auto placed = frame(kHalvard).origin;
    ASSERT_TRUE(controller->currentRememberedLayout());

    // The monitor is unplugged and plugged in again somewhere else.
    world->unplug(kHalvardUUID);
    settle();
    // The monitor may return under another ID, so the remaining steps use the returned one.
    auto id = world->replug(kHalvardUUID).value();
    // Moved away from the remembered spot first; otherwise the final check could pass without the
    // controller doing anything.
    moveByTheUser(id, 1512, 0);
    settle();
    EXPECT_EQ(frame(id).origin, placed);
}

} // namespace
