// The full-screen test window: showing a test through the screen host, stepping through the
// patterns with keys and clicks, every way of ending (each restores the cursor and acts only while
// a test runs), a new test moving the same window, and on the whole application a change of the
// display configuration by another process ending a running test.
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "app/ui/check/PatternImage.h"
#include "app/ui/check/ScreenCheckWindow.h"
#include "core/ManualScheduler.h"
#include "sim/WorldConnection.h"
#include "support/ApplicationRig.h"

namespace veluna::test {
namespace {

// The simulated displays' ids. With the recording host they are plain numbers that turn up in its
// log.
constexpr platform::DisplayID kCorvid = 2, kHalvard = 3;

// Records what the window asks of the host; windows stay where they are.
struct RecordingHost final : ScreenHost {
    // Calls in order, as text, so a test can compare the whole sequence and notice an extra call
    // as well as a missing one.
    std::vector<std::string> log;
    void show(QWidget*, platform::DisplayID screen, const platform::Rect&) override {
        log.push_back("show " + std::to_string(screen));
    }
    void showAboveAll(QWidget*, platform::DisplayID screen, const platform::Rect& f) override {
        // Writes down the screen and the size cut to whole numbers, but not the origin: a frame of
        // 2560 x 1440 at x = 2560 on screen 2 gives "above all 2 2560x1440".
        log.push_back("above all " + std::to_string(screen) + " " + std::to_string(int(f.width)) + "x" +
                      std::to_string(int(f.height)));
    }
    void move(QWidget*, const platform::Rect&) override { log.push_back("move"); }
    void raise(QWidget*) override { log.push_back("raise"); }
    void close(QWidget*) override { log.push_back("close"); }
};

struct ScreenCheckTest : ::testing::Test {
    RecordingHost host;
    ManualScheduler scheduler;
    platform::Platform system; // no display services: nothing reconfigures
    // The window keeps using the host, the platform and the scheduler, so it is declared after
    // them: it is built last and destroyed first.
    std::unique_ptr<ScreenCheckWindow> window = std::make_unique<ScreenCheckWindow>(host, system, scheduler);

    // Lets the pending show and focus events run, then empties the log, so that a test sees only
    // the calls made after the start.
    void start(CheckPattern pattern = CheckPattern::white, platform::DisplayID screen = kCorvid) {
        window->run(screen, Rect{{0, 0}, {640, 360}}, pattern);
        QApplication::processEvents();
        host.log.clear();
    }
    // The pattern held by the image on screen, as opposed to window->pattern(), the window's own
    // state. Comparing both catches a step that changes the state but not the picture.
    CheckPattern shown() const { return window->findChild<PatternImage*>("pattern")->pattern(); }
};

TEST_F(ScreenCheckTest, ATestCoversItsScreenAboveAllWithTheCursorHiddenUntilTheMouseMoves) {
    window->run(kCorvid, Rect{{2560, 0}, {2560, 1440}}, CheckPattern::grid);
    EXPECT_EQ(host.log, (std::vector<std::string>{"above all 2 2560x1440", "raise"}));
    EXPECT_TRUE(window->running());
    // The recording host shows nothing, so the window must have made itself visible.
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->pattern(), CheckPattern::grid);
    EXPECT_EQ(shown(), CheckPattern::grid);
    EXPECT_TRUE(window->cursorHidden());
    EXPECT_EQ(window->cursor().shape(), Qt::BlankCursor);
    EXPECT_EQ(QApplication::focusWidget(), window.get()) << "key, so that the keys reach it";

    // Moving the mouse only brings the cursor back; unlike a right click it does not end the test.
    QTest::mouseMove(window.get(), QPoint(100, 100));
    QTest::mouseMove(window.get(), QPoint(120, 130));
    EXPECT_FALSE(window->cursorHidden());
    EXPECT_NE(window->cursor().shape(), Qt::BlankCursor);
    EXPECT_TRUE(window->running());
}

TEST_F(ScreenCheckTest, KeysAndLeftClicksStepThroughThePatternsAndHideTheCursorAgain) {
    using P = CheckPattern;
    // Each step starts at `from`, gets one input and must arrive at `to`.
    struct Step {
        std::function<void(QWidget*)> input;
        P from, to;
    };
    auto key = [](Qt::Key k) { return [k](QWidget* w) { QTest::keyClick(w, k); }; };
    // Space, Right, Down and a left click go forward, Left and Up go back. The order is a ring
    // from white to grid: forward from grid gives white, back from white gives grid.
    const std::vector<Step> steps{
        {key(Qt::Key_Space), P::white, P::black},
        {key(Qt::Key_Right), P::grid, P::white},
        {key(Qt::Key_Down), P::steps, P::gradient},
        {key(Qt::Key_Left), P::white, P::grid},
        {key(Qt::Key_Up), P::black, P::white},
        {[](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }, P::grid, P::white},
        {key(Qt::Key_A), P::red, P::red}, // any other key is the window's own
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // The test of the previous pass is still running here, so this also starts over from a new
        // pattern in the same window.
        start(steps[i].from);
        // The x coordinate differs on each pass, so the pointer really moves and the cursor is
        // visible before the input.
        QTest::mouseMove(window.get(), QPoint(30 + int(i), 40)); // the cursor shows
        steps[i].input(window.get());
        EXPECT_EQ(window->pattern(), steps[i].to) << "step " << i;
        EXPECT_EQ(shown(), steps[i].to) << "step " << i;
        EXPECT_TRUE(window->running()) << "step " << i;
        // Only an input that changes the pattern hides the cursor again. For the A key, red stays
        // red, so the cursor must remain visible.
        EXPECT_EQ(window->cursorHidden(), steps[i].from != steps[i].to) << "step " << i;
    }
}

TEST_F(ScreenCheckTest, EveryWayOfEndingHidesTheWindowRestoresTheCursorAndActsOnlyWhileRunning) {
    QWidget other;
    // Qt treats the widget as shown and able to be active, while nothing appears on the real
    // screen.
    other.setAttribute(Qt::WA_DontShowOnScreen);
    auto activateOther = [&](QWidget*) {
        other.show();
        other.activateWindow();
        // Sets the active window directly, so the loss of focus does not hang on the window system
        // granting the request above.
        QApplication::setActiveWindow(&other);
        QApplication::processEvents();
    };
    const std::vector<std::pair<std::string, std::function<void(QWidget*)>>> enders{
        {"Escape", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }},
        {"right click", [](QWidget* w) { QTest::mouseClick(w, Qt::RightButton); }},
        {"losing key status", activateOther},
        {"a configuration change", [this](QWidget*) { window->endTest(); }},
    };
    for (const auto& [name, end] : enders) {
        start(CheckPattern::blue);
        end(window.get());
        EXPECT_FALSE(window->running()) << name;
        EXPECT_FALSE(window->isVisible()) << name;
        EXPECT_FALSE(window->cursorHidden()) << name;
        EXPECT_NE(window->cursor().shape(), Qt::BlankCursor) << name;
        // The start emptied the log, so exactly one close has been asked for.
        EXPECT_EQ(host.log, std::vector<std::string>{"close"}) << name;

        // Nothing runs now: a second end changes nothing.
        host.log.clear();
        // Escape and endTest() on a window that has already ended must not close a second time,
        // and the last pattern stays as it was.
        QTest::keyClick(window.get(), Qt::Key_Escape);
        window->endTest();
        EXPECT_TRUE(host.log.empty()) << name;
        EXPECT_EQ(window->pattern(), CheckPattern::blue) << name;
        // Takes the other window away again, so that the test window can become active on the next
        // pass.
        other.hide();
    }
}

TEST_F(ScreenCheckTest, ANewTestWhileOneRunsMovesTheSameWindowToTheOtherScreen) {
    start(CheckPattern::red, kCorvid);
    // Run without ending the first test. The log below holds no "close", which shows that the
    // window moved over directly, and its size changes from 640 x 360 to the new frame.
    window->run(kHalvard, Rect{{-1920, 0}, {1920, 1080}}, CheckPattern::steps);
    QApplication::processEvents();
    EXPECT_EQ(host.log, (std::vector<std::string>{"above all 3 1920x1080", "raise"}))
        << "not ended meanwhile";
    EXPECT_TRUE(window->running());
    EXPECT_EQ(shown(), CheckPattern::steps);
    EXPECT_EQ(window->size(), QSize(1920, 1080));
}

// The whole application on the simulated Mac, in virtual time.
struct ScreenCheckOnTheDesk : ::testing::Test {
    ApplicationRig rig;
    ScreenCheckOnTheDesk() {
        rig.launch();
        rig.application->console().show(); // active until the test takes the key status
        QApplication::processEvents();
    }
    // Sends the test the way a page does, through the model, for the panel with this id.
    // Afterwards a message on that panel is reported as a failure, so a refused test shows its
    // reason instead of only a window that does not run.
    void check(platform::DisplayID id, CheckPattern pattern) {
        auto& model = rig.application->console().model();
        for (const auto& panel : model.panels())
            if (panel.display.id == id)
                model.send(panel.display, DisplayAction{DisplayAction::Check{pattern}});
        QApplication::processEvents();
        for (const auto& panel : model.panels())
            if (panel.display.id == id && panel.message) ADD_FAILURE() << *panel.message;
    }
    // Null as long as the desk holds no such window, which is why the caller checks it before use.
    ScreenCheckWindow* window() {
        return rig.application->desk().findChild<ScreenCheckWindow*>("screenCheck");
    }
};

TEST_F(ScreenCheckOnTheDesk, ATestCoversThePaneAboveTheMenuBarAndAnotherProcesssChangeEndsIt) {
    auto& desk = rig.application->desk();
    check(kCorvid, CheckPattern::grid);
    ScreenCheckWindow* shown = window();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->running());
    EXPECT_EQ(desk.screenOf(shown), kCorvid);
    const DeskPane* pane = nullptr;
    for (const auto& p : desk.panes())
        if (p.id == kCorvid) pane = &p;
    ASSERT_TRUE(pane);
    // The pane's frame is in the simulated display's coordinates; the desk's scale turns it into
    // widget coordinates, and toRect() rounds to whole pixels as the widget's geometry does.
    auto placed = desk.scale().place(pane->frame);
    EXPECT_EQ(shown->geometry(), QRectF(placed.x, placed.y, placed.width, placed.height).toRect());
    // Above every other window of the desk, the menu bar included.
    EXPECT_EQ(desk.children().back(), shown);

    // Another process on the same simulated Mac moves a display.
    auto other = rig.world->connect();
    auto& displays = *other->platform().displays;
    auto config = displays.beginConfiguration().value();
    const auto bounds = displays.bounds(kHalvard);
    // Moves the display 40 down from where it is, so the origin differs whatever the layout. The
    // change is only collected in the configuration and takes effect when that is completed.
    ASSERT_EQ(displays.configureDisplayOrigin(config, kHalvard, std::int32_t(bounds.x),
                                              std::int32_t(bounds.y) + 40),
              platform::kErrorSuccess);
    ASSERT_EQ(displays.completeConfiguration(config, platform::ConfigureOption::forSession),
              platform::kErrorSuccess);
    // The notice has to travel from the other connection to the application in virtual time before
    // the window can react.
    rig.settle();
    EXPECT_FALSE(shown->running());
    EXPECT_FALSE(shown->isVisible());
    EXPECT_FALSE(shown->cursorHidden());

    // The same window serves the next test.
    check(kCorvid, CheckPattern::white);
    // Ending only hid the window: the pointer is still the same one and can run again.
    EXPECT_EQ(window(), shown);
    EXPECT_TRUE(shown->running());
}

} // namespace
} // namespace veluna::test
