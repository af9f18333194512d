/*
 * Checks the display arrangement preview in two layers. The ArrangementLayout tests call the
 * geometry directly with plain rectangles: scale, tile contents, sides and nudges. The
 * ArrangementView tests click real widgets and look at what comes out, either the picked ids or
 * the actions recorded in the fixture's sent list. Those actions are only recorded, so a click
 * does not move a display.
 */
#include "app/ui/popover/ArrangementPreview.h"

#include <QComboBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/PopoverFixture.h"
#include "app/pages/ArrangementLayout.h"

namespace veluna {
namespace {

ArrangementTile tile(const std::string& id, Rect frame, bool selectable = true) {
    return {id, id, "display", frame, false, selectable};
}

TEST(ArrangementLayout, OneScaleFitsTheWholeArrangementCentred) {
    std::vector<ArrangementTile> one{tile("A", {{0, 0}, {1600, 1000}})};
    auto layout = PreviewLayout::of(one, 200, 130);
    EXPECT_DOUBLE_EQ(layout.scale, 0.1); // min(164 / 1600, 100 / 1000)
    // 1600 × 0.1 is 160, yet the tile is 155 wide: 5 are held back while its centre stays on the
    // preview's, (100, 65).
    Rect r = layout.tileRect(one[0].frame, 200, 130);
    EXPECT_DOUBLE_EQ(r.midX(), 100);
    EXPECT_DOUBLE_EQ(r.midY(), 65);
    EXPECT_DOUBLE_EQ(r.width(), 155);

    // Too small a preview: scale 0, every tile 12 × 12 at the centre.
    auto tiny = PreviewLayout::of(one, 30, 20);
    EXPECT_EQ(tiny.scale, 0);
    EXPECT_EQ(tiny.tileRect(one[0].frame, 30, 20), (Rect{{9, 4}, {12, 12}}));

    // With no tiles the scale is still finite; 100 is what the same formula gives for an
    // arrangement of 1 × 1.
    auto none = PreviewLayout::of({}, 200, 130);
    EXPECT_DOUBLE_EQ(none.scale, 100.0);
}

TEST(ArrangementLayout, ATileShowsWhatFitsIt) {
    struct Case {
        double w, h;
        bool icon, size, title;
    };
    // As tiles shrink the size text goes first, then the title, then the icon. The last case is
    // the 12 × 12 tile that a scale of 0 produces.
    for (const auto& c : std::vector<Case>{{200, 130, true, true, true},
                                           {100, 65, true, false, true},
                                           {45, 40, true, false, false},
                                           {12, 12, false, false, false}}) {
        auto content = TileContent::of(c.w, c.h);
        EXPECT_EQ(content.icon, c.icon) << c.w;
        EXPECT_EQ(content.size, c.size) << c.w;
        EXPECT_EQ(content.title, c.title) << c.w;
    }
    EXPECT_DOUBLE_EQ(mainMarkWidth(12), 6.6);
}

TEST(ArrangementLayout, PlacementOffersSidesCentredAndNudgesAlongTheSharedEdge) {
    // Offsets run along the shared edge from the reference's top, so for a display on the right
    // they equal its y.
    Rect reference{{0, 0}, {1920, 1080}};
    // Flush right of the reference, at the top of its edge.
    auto flush = CompactPlacement::of({{1920, 0}, {1280, 720}}, reference);
    EXPECT_EQ(flush.current, DisplaySide::right);
    EXPECT_TRUE(flush.sides[1].current);
    EXPECT_EQ(flush.sides[1].offset, 180); // centred: (1080 - 720) / 2
    EXPECT_EQ(flush.nudges[0].along, DisplaySide::above);
    EXPECT_EQ(flush.nudges[0].offset, -32);
    EXPECT_EQ(flush.nudges[1].offset, 32);
    // At the end of its travel (24 points still shared) it can only move back.
    auto end = CompactPlacement::of({{1920, -696}, {1280, 720}}, reference);
    EXPECT_FALSE(end.nudges[0].offset);
    EXPECT_EQ(end.nudges[1].offset, -664);
    // A gap disables both nudges.
    auto gap = CompactPlacement::of({{1930, 0}, {1280, 720}}, reference);
    EXPECT_FALSE(gap.nudges[0].offset);
    EXPECT_FALSE(gap.nudges[1].offset);
}

class ArrangementView : public ::testing::Test, public test::PopoverModel {};

TEST_F(ArrangementView, OnlyConsoleTilesReportAClick) {
    std::vector<std::string> picked;
    ArrangementPreview preview(
        {tile("A", {{0, 0}, {1000, 1000}}), tile("R", {{1000, 0}, {1000, 1000}}, false)}, "A",
        [&](const std::string& id) { picked.push_back(id); });
    // Tile rectangles depend on the widget's size, so it is set before they are asked for.
    preview.resize(300, 128);
    // "R" is clicked first and is not selectable; a list holding just "A" shows that its click was
    // dropped.
    QTest::mouseClick(&preview, Qt::LeftButton, {}, preview.tileRect("R").center().toPoint());
    QTest::mouseClick(&preview, Qt::LeftButton, {}, preview.tileRect("A").center().toPoint());
    EXPECT_EQ(picked, std::vector<std::string>{"A"});
}

TEST_F(ArrangementView, SidesAndNudgesPlaceAtOnceAndABusyDisplayDisablesThem) {
    twoDisplays();
    auto b = model.panels()[1];
    auto reference = b.references[0];
    CompactArrangementControls controls(model);
    controls.setPanel(b, reference);
    // One reference: a label, not a picker.
    EXPECT_TRUE(controls.findChild<QComboBox*>("referencePicker")->isHidden());

    controls.findChild<QToolButton*>("place-below")->click();
    controls.findChild<QToolButton*>("nudge-1")->click();
    ASSERT_EQ(sent.actions.size(), 2u);
    auto below = std::get<DisplayAction::Place>(sent.actions[0].second.value);
    EXPECT_EQ(below.side, DisplaySide::below);
    EXPECT_EQ(below.reference, "A");
    EXPECT_EQ(below.offset, -320); // centred under the narrower reference
    // The controls still hold the panel given to setPanel, so the nudge starts from its place on
    // the right, not from the "below" just requested.
    auto nudge = std::get<DisplayAction::Place>(sent.actions[1].second.value);
    EXPECT_EQ(nudge.side, DisplaySide::right);
    EXPECT_EQ(nudge.offset, 32);

    // b is the test's own copy, so the busy state reaches the controls through a second setPanel.
    b.pending = true;
    controls.setPanel(b, reference);
    EXPECT_FALSE(controls.findChild<QToolButton*>("place-left")->isEnabled());
    EXPECT_FALSE(controls.findChild<QToolButton*>("nudge-1")->isEnabled());
}

} // namespace
} // namespace veluna
