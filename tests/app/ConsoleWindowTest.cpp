/*
 * Checks the console window, its popover, the single-instance hand-over, shared labels and
 * language direction by driving the real widgets and reading back geometry, visibility and model
 * state. Window tests build a controller from stores and a scheduler held by the fixture, so a
 * second controller made in the same test sees what the first one saved, and delayed work runs
 * when the test advances the clock. Popover placement is also checked as plain arithmetic on
 * rectangles. The hand-over tests use real local sockets in a temporary folder, with the first
 * instance on its own thread because the second one's claim blocks the caller.
 */
#include "app/ui/DisplayWindowController.h"

#include <atomic>

#include <QApplication>
#include <QLabel>
#include <QLocalServer>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QWindow>

#include <gtest/gtest.h>

#include "app/Panels.h"
#include "app/ui/LanguageEnvironment.h"
#include "app/ui/SharedViews.h"
#include "app/ui/SingleInstance.h"
#include "app/ui/console/ConsoleContent.h"
#include "app/ui/palette/QuickPalette.h"
#include "core/ManualScheduler.h"
#include "core/MemoryDefaults.h"
#include "engine/model/AppLanguage.h"

namespace veluna {
namespace {

// GoogleTest builds a new fixture for each test, so saved frames do not pass from one test to the
// next. Controllers are locals of the test body and are therefore destroyed before the stores and
// the scheduler they were given.
class ConsoleWindowTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    // Must stay below folder: members are initialised in declaration order, and the path comes
    // from it. Destruction runs in reverse, so the settings can still write their file before the
    // folder is removed.
    QSettings settings{folder.filePath("settings.ini"), QSettings::IniFormat};
    MemoryDefaults defaults;
    ManualScheduler scheduler;
    std::vector<WorkspaceAction> sent;

    // Calling this twice in one test imitates a relaunch, since both controllers get the same
    // stores. Display actions are dropped; workspace actions are appended through this, so a
    // controller must not outlive the fixture.
    std::unique_ptr<DisplayWindowController> make() {
        return std::make_unique<DisplayWindowController>(
            defaults, settings, scheduler,
            ConsoleOutlets{[](const PhysicalDisplay&, const DisplayAction&) {},
                           [this](const WorkspaceAction& a) { sent.push_back(a); }});
    }
};

TEST_F(ConsoleWindowTest, FirstLaunchIsTheFullSizeAndHidden) {
    auto console = make();
    EXPECT_EQ(console->window()->size(), DisplayWindowController::contentSize);
    EXPECT_FALSE(console->window()->isVisible());
    EXPECT_EQ(console->window()->minimumSize(), DisplayWindowController::minimumContentSize);
}

TEST_F(ConsoleWindowTest, TheFrameIsRestoredAndASmallOneGrowsKeepingItsTopLeft) {
    {
        // The inner scope destroys this controller before the next is made, so the frame can reach
        // the second one only through what was stored.
        auto console = make();
        console->window()->setGeometry(120, 90, 1200, 900);
        console->window()->show();
        console->window()->close();
    }
    {
        auto console = make();
        EXPECT_EQ(console->window()->geometry(), QRect(120, 90, 1200, 900));
    }
    {
        // A frame saved by a window without the minimum.
        QWidget small;
        // Both sides are under the minimum of 750 by 570, so restoring has to correct the width as
        // well as the height.
        small.setGeometry(200, 150, 700, 500);
        settings.setValue(DisplayWindowController::autosaveName, small.saveGeometry());
    }
    auto console = make();
    // 700 by 500 becomes 750 by 570 while the corner stays at (200, 150): the window grows to the
    // right and downwards.
    EXPECT_EQ(console->window()->geometry(), QRect(200, 150, 750, 570));
}

TEST_F(ConsoleWindowTest, AResizeFromOutsideIsHeldToTheMinimumKeepingTheTopLeft) {
    auto console = make();
    QWidget* window = console->window();
    window->setGeometry(120, 90, 1000, 800);
    window->show();
    // Read back after show() rather than taken as (120, 90), because the platform may place a
    // shown window elsewhere.
    QPoint topLeft = window->geometry().topLeft();
    // What a window manager or a resize by another program does: the window system's own resize.
    window->windowHandle()->resize(600, 400);
    // The native resize comes back to the widget as events, so they have to be delivered before
    // the size is read.
    QApplication::processEvents();
    EXPECT_EQ(window->size(), DisplayWindowController::minimumContentSize);
    EXPECT_EQ(window->geometry().topLeft(), topLeft);
}

TEST_F(ConsoleWindowTest, ThePaletteDimsTheWindowSitsInItsMiddleAndAClickOffItClosesIt) {
    auto console = make();
    QWidget* window = console->window();
    window->show();
    // Six pixels in from the bottom left, far from the card in the middle, so the sample shows the
    // dimming layer and not the card.
    QPoint corner(6, window->height() - 6);
    int plain = qGray(window->grab().toImage().pixel(corner));
    console->model().setPalette(true);
    auto* overlay = window->findChild<PaletteOverlay*>("paletteOverlay");
    ASSERT_TRUE(overlay && overlay->isVisible());
    QWidget* card = overlay->palette();
    // Integer centres can differ by a pixel when one size is odd and the other even, hence the
    // tolerance of 1 below.
    QPoint offset = card->geometry().center() - overlay->rect().center();
    EXPECT_LE(offset.manhattanLength(), 1) << offset.x() << ", " << offset.y();
    EXPECT_LT(qGray(window->grab().toImage().pixel(corner)), plain);
    // Nothing behind the layer takes clicks or keys.
    EXPECT_FALSE(console->content()->isEnabled());

    // A press on the card's own background keeps it; one beside the card closes it.
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, 2));
    // That press was two pixels under the card's top edge, clear of the controls further down, so
    // it tests the card's background.
    EXPECT_TRUE(console->model().palette());
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(console->model().palette());
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_TRUE(console->content()->isEnabled());
}

TEST(PopoverPlacementTest, UnderTheItemElseAboveItAndNeverOverIt) {
    const QRect area(0, 0, 1000, 800);
    const QSize size(370, 300);
    struct Case {
        const char* name;
        QRect item;
        bool rtl;
        // Expected place. Right to left, the item's trailing edge is 500 + 24 = 524, so the left
        // is 524 - 370 = 154. Near the right side the frame is pushed back to 1000 - 370 = 630.
        // With no room below, its top is 700 - 300 = 400.
        QRect frame;
        // Largest height allowed: the roomier side of the item, but at most 600. An item from 350
        // to 374 in an area 800 high has 350 above and 426 below, which gives 426.
        double limit;
    } cases[] = {
        {"under, leading edges together", {100, 0, 24, 24}, false, {100, 24, 370, 300}, 600},
        {"right to left: trailing edges", {500, 0, 24, 24}, true, {154, 24, 370, 300}, 600},
        {"kept on the screen sideways", {900, 0, 24, 24}, false, {630, 24, 370, 300}, 600},
        {"no room below: above the item", {100, 700, 24, 24}, false, {100, 400, 370, 300}, 600},
        {"room on neither side: the limit", {100, 350, 24, 24}, false, {100, 374, 370, 300}, 426},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(popoverFrame(c.item, size, area, c.rtl), c.frame);
        EXPECT_EQ(popoverHeightLimit(c.item, area), c.limit);
    }
    // A short screen: its height less 80.
    EXPECT_EQ(popoverHeightLimit({0, 0, 24, 24}, QRect(0, 0, 800, 500)), 420);
}

TEST_F(ConsoleWindowTest, ThePopoverKeepsToItsItemAsItsHeightChangesAndTheItemMoves) {
    auto console = make();
    QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget bar;
    // The bar's last row is 95 pixels above the bottom of the area, so a popover 300 high cannot
    // fit below it.
    bar.setGeometry(area.left() + 100, area.bottom() - 120, 300, 26);
    QWidget button(&bar);
    button.setGeometry(200, 0, 24, 26);
    bar.show();
    // Worked out anew on every call, so the checks follow the button after the bar has moved.
    auto item = [&] { return QRect(button.mapToGlobal(QPoint(0, 0)), button.size()); };
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        QRect frame = console->popover()->geometry();
        EXPECT_FALSE(frame.intersects(item()));
        EXPECT_TRUE(area.contains(frame)) << frame.y() << " + " << frame.height();
        // Equal left edges need a wide enough screen: the button starts 300 pixels in and the
        // popover is 370 wide, so it ends 670 pixels in. On a narrower area it would be pushed
        // sideways.
        EXPECT_EQ(frame.left(), item().left());
    };
    // Near the bottom of the screen: placed for the height it has when it opens, then again for
    // the content's height, which leaves no room below.
    ASSERT_TRUE(console->togglePopover(&button));
    check("first presentation");
    console->compactHeightReported(300);
    check("content reported");
    // QRect::bottom() is the last row inside the rectangle, so frames that touch without
    // overlapping differ by one.
    EXPECT_EQ(console->popover()->geometry().bottom(), item().top() - 1);
    // The item moves to the top of the screen: the popover follows, under it now.
    bar.move(area.left() + 40, area.top() + 10);
    QApplication::processEvents();
    check("moved item");
    EXPECT_EQ(console->popover()->geometry().top(), item().bottom() + 1);
    console->compactHeightReported(5000);
    check("taller content");
}

TEST_F(ConsoleWindowTest, ClosingHidesAndShowBringsTheSameWindowBack) {
    auto console = make();
    console->model().setPalette(true);
    console->show();
    // This pointer is used again after close(), so closing must hide the widget without deleting
    // it.
    QWidget* window = console->window();
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(console->model().palette());
    console->show();
    EXPECT_TRUE(window->isVisible());
}

TEST_F(ConsoleWindowTest, APopoverThatNeverShowsGivesWayToTheWindowAfterFourAttempts) {
    auto console = make();
    QWidget hidden; // a button whose window is not visible: the popover cannot be presented
    EXPECT_TRUE(console->togglePopover(&hidden));
    // Checks after 0.06, 0.14 and 0.3 s re-present it; the fourth attempt's check has no delay.
    scheduler.advance(seconds(0.49));
    // The delays add up: 0.06 + 0.14 + 0.3 = 0.5 s. At 0.49 s the last retry is still to come and
    // the presentation is kept; at 0.51 s it has run and the window takes over.
    EXPECT_FALSE(console->window()->isVisible());
    EXPECT_TRUE(console->presentation());
    scheduler.advance(seconds(0.02));
    EXPECT_TRUE(console->window()->isVisible());
    EXPECT_FALSE(console->presentation());
}

TEST_F(ConsoleWindowTest, PopoverOpensUnderTheButtonAndASecondClickClosesIt) {
    auto console = make();
    QWidget bar;
    bar.setGeometry(100, 100, 300, 26);
    QWidget button(&bar);
    button.setGeometry(200, 0, 24, 26);
    bar.show();
    EXPECT_TRUE(console->togglePopover(&button));
    EXPECT_TRUE(console->popover()->isVisible());
    EXPECT_EQ(console->popover()->width(), 370);
    // One second is past the 0.5 s of presentation checks, so this shows that they leave a visible
    // popover alone.
    scheduler.advance(seconds(1));
    EXPECT_TRUE(console->popoverVisible());
    EXPECT_FALSE(console->togglePopover(&button));
    EXPECT_FALSE(console->popover()->isVisible());
    EXPECT_FALSE(console->presentation());
}

TEST_F(ConsoleWindowTest, ReportedHeightsAreLimitedAndNeverBelowOne) {
    auto console = make();
    struct Case {
        double reported, height;
    } cases[] = {{240, 240}, {5000, 600}, {0, 1}, {-3, 1}};
    // Heights are held between 1 and 600: 5000 is cut to 600, while 0 and -3 are raised to 1.
    for (auto c : cases) {
        console->compactHeightReported(c.reported);
        EXPECT_EQ(console->popover()->height(), c.height) << c.reported;
    }
}

TEST_F(ConsoleWindowTest, ConfirmationClosesSheetsAndIsPublishedOnlyWhenItChanges) {
    auto console = make();
    int published = 0;
    // Counts confirmation changes alone, since the palette and other fields are published through
    // the same observer. The repeated {"One", 15} adds nothing and 14 differs, so three calls give
    // 2.
    console->model().observeAssignments(
        [&](DisplaySelection::Field f) { published += f == DisplaySelection::Field::confirmation; });
    console->model().setPalette(true);
    console->setModeConfirmation(DisplayWindow::ModeConfirmation{"One", 15});
    console->setModeConfirmation(DisplayWindow::ModeConfirmation{"One", 15});
    console->setModeConfirmation(DisplayWindow::ModeConfirmation{"One", 14});
    EXPECT_EQ(published, 2);
    EXPECT_FALSE(console->model().palette());
}

// The running instance on a thread of its own, serving as the first process would.
class RunningInstance {
public:
    // The blocking call returns after the lambda has run on thread_, so outcome is settled when
    // construction ends and capturing by reference is sound. Creating the instance inside the
    // lambda ties its Qt objects to the thread that will serve them.
    explicit RunningInstance(const QString& folder) {
        // Gives invokeMethod a receiver that lives on thread_; without the move the lambda would
        // target the calling thread, where a blocking queued call deadlocks.
        context_.moveToThread(&thread_);
        thread_.start();
        QMetaObject::invokeMethod(
            &context_,
            [&] {
                instance_ = std::make_unique<SingleInstance>(folder);
                instance_->reopen = [this] { ++reopened; };
                outcome = instance_->claim();
            },
            Qt::BlockingQueuedConnection);
    }
    // The instance is destroyed on the thread that made it, and before quit(): once the event loop
    // has ended, a blocking call would wait for ever. wait() is needed because a QThread must not
    // be destroyed while running.
    ~RunningInstance() {
        QMetaObject::invokeMethod(
            &context_, [&] { instance_.reset(); }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    SingleInstance::Outcome outcome = SingleInstance::Outcome::failed;
    // Atomic because reopen increments it on the serving thread while the test reads it from its
    // own.
    std::atomic<int> reopened = 0;

private:
    QThread thread_;
    QObject context_;
    std::unique_ptr<SingleInstance> instance_;
};

TEST(SingleInstanceTest, ASecondLaunchAsksTheFirstForItsConsole) {
    QTemporaryDir folder;
    RunningInstance first(folder.path());
    ASSERT_EQ(first.outcome, SingleInstance::Outcome::first);
    SingleInstance second(folder.path());
    EXPECT_EQ(second.claim(), SingleInstance::Outcome::handedOver);
    EXPECT_EQ(first.reopened, 1); // shown before it answered
}

// A running instance that takes the request but never answers is not a hand-over: the later
// launch says so instead of ending as if it had shown the console.
TEST(SingleInstanceTest, AnInstanceThatDoesNotAnswerIsAFailure) {
    QTemporaryDir folder;
    QLocalServer stuck; // never serves its connections: no event loop runs while the launch waits
    ASSERT_TRUE(stuck.listen(folder.filePath(SingleInstance::socketName)));
    // A short limit of 200 ms keeps the test quick, as the claim has to wait it out before
    // failing.
    SingleInstance second(folder.path(), std::chrono::milliseconds(200));
    EXPECT_EQ(second.claim(), SingleInstance::Outcome::failed);
    EXPECT_EQ(second.error(), "Veluna is running but does not answer");
}

TEST(SingleInstanceTest, AStaleSocketIsTakenOver) {
    QTemporaryDir folder;
    {
        SingleInstance gone(folder.path());
        ASSERT_EQ(gone.claim(), SingleInstance::Outcome::first);
    }
    // An ordinary file under the socket's name stands in for one left by a process that ended: the
    // path exists but nobody listens on it.
    QFile stale(folder.filePath(SingleInstance::socketName));
    stale.open(QIODevice::WriteOnly);
    stale.close();
    SingleInstance next(folder.path());
    EXPECT_EQ(next.claim(), SingleInstance::Outcome::first);
}

TEST(SharedViewsTest, AnOutsideNameWithMarkupShowsAsText) {
    auto panel = test::panel("A", "<b>Evil</b> &amp; <img src=x>");
    DisplayListLabel label(panel);
    auto* title = label.findChild<QLabel*>("title");
    ASSERT_TRUE(title);
    // A QLabel's default format guesses from the text and would render these tags; plain text
    // shows them literally, and "&amp;" stays as written.
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    EXPECT_EQ(title->text().toStdString(), panel.name);
}

TEST(SharedViewsTest, SubtitlesAndAspect) {
    auto p = test::panel("A", "One");
    EXPECT_EQ(displaySubtitle(p), "2560 \u00D7 1440");
    // The subtitle goes by precedence: a current rung replaces the mode's size, and being
    // disconnected replaces both with "Off", even though the rung is still set.
    p.currentRung = Rung{1920, 1080};
    EXPECT_EQ(displaySubtitle(p), "1920 \u00D7 1080");
    p.connected = false;
    EXPECT_EQ(displaySubtitle(p), "Off");
    auto bare = test::panel("B", "Two");
    bare.mode.reset();
    bare.builtIn = true;
    EXPECT_EQ(displaySubtitle(bare), "Built-in");
    // With a height of zero the aspect is the width over 1, which is 2560, instead of a division
    // by zero.
    bare.display.pixelHeight = 0;
    EXPECT_EQ(artworkAspect(bare), 2560);
}

TEST(LanguageEnvironmentTest, ArabicIsRightToLeftOnEveryWindow) {
    for (std::string_view code : AppLanguage::supported)
        EXPECT_EQ(LanguageEnvironment::of(code).direction, code == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
    QWidget window;
    // Created before apply() and never touched by it directly, so the child shows that direction
    // and locale are inherited from the window.
    QLabel child(&window);
    LanguageEnvironment::of("ar").apply(&window);
    EXPECT_EQ(child.layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(child.locale().language(), QLocale::Arabic);
}

} // namespace
} // namespace veluna
