// The Display Modes page's catalogue as a user meets it: typing while publishes arrive, choosing
// and starring, and the tools menu's "Manage Favorites…".
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "app/Panels.h"
#include "app/ui/Interaction.h"
#include "app/ui/console/ConsoleContent.h"
#include "app/ui/modes/ContentButton.h"
#include "app/ui/modes/ModeBrowser.h"
#include "app/ui/modes/ModeRow.h"
#include "app/ui/modes/ScaleStrip.h"
#include "app/ui/modes/VariantsPanel.h"
#include "core/MemoryDefaults.h"
#include "engine/model/AppLanguage.h"

namespace veluna {
namespace {

using test::mode;
using test::panel;

// The model's two callbacks only record: display actions go to a list and requests to show the
// window are counted. No controller stands behind them, so an action changes nothing by itself. A
// test plays the controller's answer by editing studio and publishing it.
class ModeBrowserTest : public ::testing::Test {
protected:
    // The defaults, the list and the counter come before the model because it is built on them and
    // its callbacks write to them.
    MemoryDefaults defaults;
    std::vector<std::pair<std::string, DisplayAction>> actions;
    int shown = 0;
    DisplaySelection model{
        defaults,
        [this](const PhysicalDisplay& d, const DisplayAction& a) { actions.emplace_back(d.uuid, a); },
        [this](const WorkspaceAction& a) {
            // Adds 1 for a request to show the window and 0 for other workspace actions.
            shown += std::holds_alternative<WorkspaceAction::Show>(a.value);
        }};
    DisplayWindow::Panel studio = [] {
        auto p = panel("A", "Studio <b>", true);
        p.nativeModes = {mode(2560, 1440, 2560, 1440, 60), mode(2560, 1440, 2560, 1440, 144),
                         mode(1920, 1080, 1920, 1080, 60)};
        // The running mode is 2560 × 1440 at 60 Hz, so the 144 Hz mode and the other sizes are
        // real changes when chosen.
        p.mode = p.nativeModes[0];
        p.refreshRates = {60, 144};
        p.rungs = {Rung{1920, 1080}, Rung{1600, 900}, Rung{1280, 720}};
        p.virtualRefreshRate = 60;
        p.brightness = 0.5;
        return p;
    }();

    void SetUp() override {
        AppLanguage::shared().select("en-US");
        model.applyIdentities({studio});
        model.setSelectedID("A");
    }
    void TearDown() override { AppLanguage::shared().select(""); }
    // Works on a copy: studio keeps its own brightness, while other fields a test has edited on it
    // go out with the publish.
    void publish(double brightness) {
        auto p = studio;
        p.brightness = brightness;
        model.applyIdentities({p});
    }
    // A null widget fails the test, but the assertion returns only from this helper; the calling
    // test goes on.
    static void click(QWidget* widget) {
        ASSERT_TRUE(widget);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
};

// Brightness changes arrive between the two halves of the typed number. They must not take the
// focus, reset the text, move the caret or rebuild the rows.
TEST_F(ModeBrowserTest, TypingKeepsFocusTextAndCaretWhilePublishesArrive) {
    ConsoleContent content(model);
    content.resize(960, 900);
    content.show();
    content.activateWindow();
    // A widget has keyboard focus only in an active window, so the checks of hasFocus() below
    // depend on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&content));
    auto* browser = content.modeBrowser();
    ASSERT_TRUE(browser);
    auto* search = browser->searchField();
    auto* hint = browser->findChild<QToolButton*>("findHint");
    EXPECT_EQ(hint->text(), QKeySequence(QKeySequence::Find).toString(QKeySequence::NativeText));
    EXPECT_TRUE(hint->isVisibleTo(browser));

    // The Find key focuses the empty field.
    QTest::keyClick(&content, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(search->hasFocus());
    QTest::keyClicks(search, "19");
    // Kept as a pointer to compare later: a row made anew with the same content would not be equal
    // to it.
    const auto* firstRow = browser->rows().at(0);
    for (int i = 0; i < 4; ++i)
        publish(0.1 * i);
    QTest::keyClicks(search, "20");
    publish(0.9);
    EXPECT_EQ(search->text(), "1920");
    EXPECT_TRUE(search->hasFocus());
    EXPECT_EQ(search->cursorPosition(), 4);
    EXPECT_EQ(browser->state().search, "1920");
    EXPECT_EQ(browser->rows().at(0), firstRow); // updated in place, not made again
    for (const auto& group : browser->catalogue().groups)
        EXPECT_EQ(group.id.width, 1920);
    EXPECT_FALSE(hint->isVisibleTo(browser));

    // Clearing the search brings every size back.
    click(browser->findChild<QToolButton*>("clearSearch"));
    EXPECT_EQ(search->text(), "");
    // The four sizes are 2560 × 1440, 1920 × 1080, 1600 × 900 and 1280 × 720. The second is both a
    // native mode and a rung but makes only one group.
    EXPECT_EQ(browser->catalogue().groups.size(), 4u);
}

TEST_F(ModeBrowserTest, AnOpenRateMenuStaysOpenAcrossPublishesAndItsEntryOnlyChooses) {
    ConsoleContent content(model);
    content.resize(960, 900);
    content.show();
    QApplication::processEvents();
    auto* row = content.modeBrowser()->rows().at(0);
    ASSERT_TRUE(row->rates()->isVisibleTo(row));
    QMenu* menu = row->rates()->menu();
    // popup() returns at once, unlike exec(), so the test can publish while the menu is open.
    menu->popup(row->rates()->mapToGlobal(QPoint(0, row->rates()->height())));
    ASSERT_TRUE(menu->isVisible());
    const auto entries = menu->actions();
    ASSERT_EQ(entries.size(), 2); // 60 and 144 Hz
    for (int i = 0; i < 4; ++i)
        publish(0.2 * i);
    EXPECT_TRUE(menu->isVisible());
    // Compares the action pointers, so a menu filled again with the same texts would fail.
    EXPECT_EQ(menu->actions(), entries);
    entries[0]->trigger(); // the faster rate leads
    EXPECT_TRUE(actions.empty());
    ASSERT_TRUE(content.selected());
    // The first entry is 144 Hz, the second native mode. It becomes the pending choice, while the
    // action list stays empty because nothing has been sent to the display.
    EXPECT_EQ(*content.selected(), ModeChoice::native(studio.nativeModes[1]).id);
    menu->close();
}

TEST_F(ModeBrowserTest, ChoosingOnlySetsThePendingChoiceAndTheStarSendsOneFavourite) {
    ConsoleContent content(model);
    content.resize(960, 900);
    auto* browser = content.modeBrowser();
    ASSERT_TRUE(browser);
    auto* row = browser->rows().at(1);
    // A copy, so that it still names the chosen mode after the publishes below have updated the
    // row.
    const auto choice = row->row().choice;
    click(row->main());
    EXPECT_TRUE(actions.empty());
    ASSERT_TRUE(content.selected());
    EXPECT_EQ(*content.selected(), choice.id);
    EXPECT_TRUE(browser->rows().at(1)->row().flags.pending);
    EXPECT_TRUE(browser->catalogue().refreshDisabled);

    // The star is independent of the choice: it sends one action with the row's mode, and the
    // pending choice stays as it was.
    click(browser->rows().at(1)->star());
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].first, "A");
    auto* favourite = std::get_if<DisplayAction::Favorite>(&actions[0].second.value);
    ASSERT_TRUE(favourite);
    EXPECT_EQ(favourite->mode, choice.id);
    EXPECT_EQ(*content.selected(), choice.id);

    // The controller republishes the panel with the favourite: the star fills, the row keeps its place.
    studio.favorites = {choice.id};
    publish(0.5);
    EXPECT_TRUE(browser->rows().at(1)->row().flags.favourite);
    EXPECT_EQ(browser->catalogue().favouriteChoices.size(), 1u);

    // A change of the running mode drops the pending choice.
    studio.mode = studio.nativeModes[1];
    // The display now runs at 144 Hz instead of 60, so a choice made against the old mode no
    // longer stands.
    publish(0.5);
    EXPECT_FALSE(content.selected());
}

TEST_F(ModeBrowserTest, ManageFavoritesOpensThePageOnTheFavouritesFilter) {
    // Starting on another page means that no browser exists yet, so the request has to wait in the
    // model until the page is built.
    model.setPage(ConsolePage::arrangement);
    ConsoleContent content(model);
    content.resize(960, 900);
    EXPECT_FALSE(content.modeBrowser());
    auto commands = model.favoriteCommands();
    // Refers into the local list of commands, which must therefore live until the last run below.
    // The command is the list's last entry.
    auto& manage = std::get<WorkspaceMenuEntry::Command>(commands.back().value);
    EXPECT_EQ(manage.title, "Manage Favorites…");
    manage.run();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(model.page(), ConsolePage::display);
    auto* browser = content.modeBrowser();
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->state().filter, ModeFilter::favorites);
    // The browser uses the request up when it takes it, so it cannot set the filter a second time.
    EXPECT_FALSE(model.favoritesRequest());
    auto* empty = browser->findChild<QWidget*>("modesEmpty");
    // The panel has no favourites, so the filter leaves nothing to list. isVisibleTo() answers for
    // the browser's own layout even though the window has not been shown yet.
    EXPECT_TRUE(empty->isVisibleTo(browser));
    EXPECT_EQ(browser->findChild<QLabel*>("emptyTitle")->text(), "No favorite modes available");

    // "Show All Modes" goes back to every mode; a request made while the page shows is taken at once.
    content.show();
    QApplication::processEvents();
    click(browser->findChild<QWidget*>("showAllModes"));
    EXPECT_EQ(browser->state().filter, ModeFilter::all);
    EXPECT_FALSE(empty->isVisibleTo(browser));
    manage.run();
    EXPECT_EQ(browser->state().filter, ModeFilter::favorites);
}

// The panel is mirrored before the content is built, so the browser starts in this state. The
// toolbar and list are hidden, and the note's button sends a single action that asks for the
// display settings.
TEST_F(ModeBrowserTest, AMirroredDisplayShowsOnlyTheNoteThatLeadsToTheSettings) {
    studio.mirrored = true;
    publish(0.5);
    ConsoleContent content(model);
    content.resize(960, 900);
    content.show();
    QApplication::processEvents();
    auto* browser = content.modeBrowser();
    ASSERT_TRUE(browser);
    EXPECT_TRUE(browser->findChild<QWidget*>("mirroredNote")->isVisibleTo(browser));
    EXPECT_FALSE(browser->findChild<QWidget*>("modeToolbar")->isVisibleTo(browser));
    EXPECT_FALSE(browser->findChild<QWidget*>("modeList")->isVisibleTo(browser));
    click(browser->findChild<QWidget*>("openDisplaySettings"));
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<DisplayAction::DisplaySettings>(actions[0].second.value));
}

// Runs the same interactions twice, first with motion and then without. The first half proves that
// each animation does start, as otherwise the checks in the second half would pass without testing
// anything.
TEST_F(ModeBrowserTest, UnderReduceMotionNothingAnimates) {
    ConsoleContent content(model);
    content.resize(960, 900);
    content.show();
    QApplication::processEvents();
    auto* browser = content.modeBrowser();
    ASSERT_TRUE(browser);
    auto* row = browser->rows().at(0); // 2560 × 1440 at 60 and 144 Hz
    auto* panel = browser->variantsPanels().at(0);
    ASSERT_TRUE(row->expand()->isVisibleTo(row));

    // With motion the chevron turns and the panel fades in, the star bounces once, the density
    // eases and the strip's frame moves to the chosen size.
    auto* density = browser->findChild<QToolButton*>("densitySwitch");
    click(density);
    EXPECT_TRUE(browser->densityChanging());
    // Puts the density back, so that the later click is again a change.
    click(density);
    auto* strip = browser->strip();
    ASSERT_TRUE(strip->isVisibleTo(browser));
    click(strip->cell(0));
    EXPECT_TRUE(strip->frameMoving());
    click(row->expand());
    EXPECT_TRUE(panel->fading());
    // Read right after the click: the turn to 180 degrees has begun but is not complete.
    EXPECT_LT(row->chevronAngle(), 180);
    studio.favorites = {row->row().choice.id};
    publish(0.5);
    EXPECT_TRUE(row->starBouncing());
    // Closes the first row's panel again before the second half opens the one of the next row.
    click(row->expand());

    setReduceMotion(true);
    click(density);
    EXPECT_FALSE(browser->densityChanging());
    click(density);
    // Another cell than before, so the frame has a distance to cover and must jump it.
    click(strip->cell(1));
    EXPECT_FALSE(strip->frameMoving());
    click(browser->rows().at(1)->expand());
    row = browser->rows().at(1);
    panel = browser->variantsPanels().at(1);
    EXPECT_FALSE(panel->fading());
    EXPECT_TRUE(panel->isVisibleTo(browser));
    EXPECT_EQ(row->chevronAngle(), 180);
    // Added to the set, so the first favourite stays and only this row's star changes.
    studio.favorites.insert(row->row().choice.id);
    publish(0.5);
    EXPECT_TRUE(row->row().flags.favourite);
    EXPECT_FALSE(row->starBouncing());
    // Closing is immediate too: right after the click the panel is hidden and the chevron is back
    // at 0.
    click(row->expand());
    EXPECT_FALSE(panel->isVisibleTo(browser));
    EXPECT_EQ(row->chevronAngle(), 0);
    // The setting outlives the test. The assertions that could end this test early all stand
    // before it is switched on, so this line is reached.
    setReduceMotion(false);
}

} // namespace
} // namespace veluna
