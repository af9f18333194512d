/*
 * Drives the palette widget with real key and mouse events, first alone and then inside the
 * overlay of a window. The palette gets two callbacks, one that supplies the items and one that is
 * told to close; the fixture fills them with three fixed entries and plain records. In the overlay
 * test the model's palette flag is the shared state: setting it shows the overlay, and Escape
 * clears it, which hides the overlay again.
 */
#include "app/ui/palette/QuickPalette.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/PopoverFixture.h"

namespace veluna {
namespace {

class QuickPaletteView : public ::testing::Test, public test::PopoverModel {
protected:
    // Names of performed entries in order; it stays empty as long as nothing ran.
    std::vector<std::string> ran;
    int closed = 0;

    // Both callbacks capture the fixture, so the palette must not outlive it; the tests keep it in
    // a local variable.
    std::unique_ptr<QuickPalette> make() {
        return std::make_unique<QuickPalette>(
            [this] {
                std::vector<QuickItem> items;
                for (const char* id : {"page-0", "page-1", "mode-native-1920x1080"}) {
                    std::string name = id;
                    // Only page-1 has the extra search word "layout". The action holds its own
                    // copy of the name, because the loop's string ends with each pass.
                    items.push_back(
                        {name, "display", name == "mode-native-1920x1080" ? "1920 \u00D7 1080 · 60 Hz" : name,
                         "", name == "page-1" ? "layout" : "", [this, name] { ran.push_back(name); }});
                }
                return items;
            },
            [this] { ++closed; });
    }
    static QString count(QuickPalette& p) { return p.findChild<QLabel*>("paletteCount")->text(); }
};

TEST_F(QuickPaletteView, TypingFiltersAndAnEmptyResultShowsTheEmptyState) {
    auto palette = make();
    EXPECT_EQ(palette->matches().size(), 3u);
    EXPECT_EQ(count(*palette), "Actions: 3");
    QTest::keyClicks(palette->field(), "1920x1080");
    ASSERT_EQ(palette->matches().size(), 1u);
    EXPECT_EQ(palette->matches()[0].id, "mode-native-1920x1080");
    // keyClicks adds to the text already there, so the old query has to go first.
    palette->field()->clear();
    QTest::keyClicks(palette->field(), "nothing");
    EXPECT_TRUE(palette->matches().empty());
    EXPECT_EQ(count(*palette), "Actions: 0");
    EXPECT_EQ(palette->findChild<QLabel*>("emptyTitle")->text(), "No matching actions");
    // With no row to act on, Return and Down must do nothing at all.
    QTest::keyClick(palette->field(), Qt::Key_Return);
    QTest::keyClick(palette->field(), Qt::Key_Down);
    EXPECT_TRUE(ran.empty());
}

TEST_F(QuickPaletteView, ArrowsWrapReturnRunsAndEscapeCloses) {
    auto palette = make();
    // Up from row 0 wraps to 2, Down wraps back to 0, and one more Down reaches 1, so Return runs
    // page-1.
    QTest::keyClick(palette->field(), Qt::Key_Up);
    EXPECT_EQ(palette->index(), 2);
    QTest::keyClick(palette->field(), Qt::Key_Down);
    EXPECT_EQ(palette->index(), 0);
    QTest::keyClick(palette->field(), Qt::Key_Down);
    QTest::keyClick(palette->field(), Qt::Key_Return);
    EXPECT_EQ(ran, std::vector<std::string>{"page-1"});
    // A new query selects the first row again.
    QTest::keyClicks(palette->field(), "page");
    EXPECT_EQ(palette->index(), 0);
    QTest::keyClick(palette->field(), Qt::Key_Escape);
    palette->findChild<QToolButton*>("closePalette")->click();
    // Escape and the close button each report once. The palette only calls its callback, and
    // hiding is left to its owner.
    EXPECT_EQ(closed, 2);
}

TEST_F(QuickPaletteView, AClickRunsItsRowWithoutMovingTheSelection) {
    auto palette = make();
    // The click needs rows that have been laid out, hence a size and a shown widget.
    palette->resize(QuickPalette::kWidth, 420);
    palette->show();
    QTest::mouseClick(palette->row("page-1"), Qt::LeftButton);
    EXPECT_EQ(ran, std::vector<std::string>{"page-1"});
    EXPECT_EQ(palette->index(), 0);
}

TEST_F(QuickPaletteView, TheOverlayFollowsThePaletteFlagWithFreshState) {
    QWidget window;
    window.resize(900, 700);
    // Declared after its parent window, so it is destroyed first and the window never deletes an
    // object on the stack.
    PaletteOverlay overlay(
        model, [this] { return quickActionCommands(model, {}); }, &window);
    window.show();
    EXPECT_TRUE(overlay.isHidden());
    model.setPalette(true);
    EXPECT_FALSE(overlay.isHidden());
    QTest::keyClicks(overlay.palette()->field(), "layout");
    EXPECT_EQ(overlay.palette()->matches().size(), 1u);
    // The key goes the whole way round: the palette asks to close, the model's flag is cleared,
    // and the overlay hides in answer to the flag.
    QTest::keyClick(overlay.palette()->field(), Qt::Key_Escape);
    EXPECT_FALSE(model.palette());
    EXPECT_TRUE(overlay.isHidden());
    // Opening again must drop the query "layout" and its single match, and list everything the
    // model offers now.
    model.setPalette(true);
    EXPECT_TRUE(overlay.palette()->field()->text().isEmpty());
    EXPECT_EQ(overlay.palette()->matches().size(), quickActionCommands(model, {}).size());
}

} // namespace
} // namespace veluna
