// The Arrangement page's editor as values: what each button would propose, what the status says,
// when Apply is offered and what it sends, and when a proposal is dropped.
#include "app/pages/ArrangementEditor.h"

#include <gtest/gtest.h>

#include "app/Panels.h"
#include "core/MemoryDefaults.h"
#include "engine/model/AppLanguage.h"

namespace veluna {
namespace {

Rect rect(double x, double y, double w, double h) {
    return {{x, y}, {w, h}};
}

DisplayWindow::Reference reference(const std::string& key, const Rect& frame, bool main = false) {
    return {std::uint32_t(key.size()), key, key, frame, main};
}

class ArrangementEditorTest : public ::testing::Test {
protected:
    void SetUp() override { AppLanguage::shared().select("en-US"); }

    MemoryDefaults defaults;
    DisplaySelection model{defaults, [](const PhysicalDisplay&, const DisplayAction&) {},
                           [](const WorkspaceAction&) {}};
    ArrangementEditor editor;

    // The display "D" of `size` at `frame`, placed against "R" (2560 × 1440 at the origin), with the
    // built-in panel "B" left of R as another display it may not cover.
    DisplayWindow::Panel placed(const Rect& frame, Rect referenceFrame = rect(0, 0, 2560, 1440)) {
        auto d = test::panel("D", "Display");
        d.frame = frame;
        d.references = {reference("R", referenceFrame, true), reference("B", rect(-1512, 0, 1512, 982))};
        d.preferredReference = "R";
        auto r = test::panel("R", "Reference", true);
        r.frame = referenceFrame;
        model.applyIdentities({d, r});
        editor.follow(ArrangementGeometry::of(d, model.arrangementReference(d)));
        return d;
    }
    ArrangementView view(const DisplayWindow::Panel& panel) {
        return ArrangementView::of(model, panel, editor);
    }
    ArrangementView::SideChoice side(const ArrangementView& v, DisplaySide s) {
        for (const auto& choice : v.sides)
            if (choice.side == s) return choice;
        ADD_FAILURE() << "no side";
        return v.sides.front();
    }
};

TEST_F(ArrangementEditorTest, TheStatusAndApplyFollowTheProposal) {
    struct Case {
        const char* what;
        Rect frame;
        std::optional<DisplaySide> press; // a side pressed first
        ArrangementView::Status status;
        const char* text;
        bool apply;
    };
    const Case cases[] = {
        // Right of R and centred: pressing Right proposes where it already is.
        {"centred, its own side pressed", rect(2560, 180, 1920, 1080), DisplaySide::right,
         ArrangementView::Status::current, "Current · Vertical offset 180 pt", false},
        {"flush, untouched", rect(2560, 40, 1920, 1080), std::nullopt, ArrangementView::Status::current,
         "Current · Vertical offset 40 pt", false},
        {"a gap beside the reference", rect(2600, 0, 1920, 1080), std::nullopt,
         ArrangementView::Status::notFlush, "Choose a side of the reference display", false},
        {"below, proposed", rect(2560, 180, 1920, 1080), DisplaySide::below, ArrangementView::Status::preview,
         "Preview · Horizontal offset 320 pt", true},
        // Left of R it would cover the built-in panel B.
        {"left, over another display", rect(2560, 180, 1920, 1080), DisplaySide::left,
         ArrangementView::Status::overlap, "Displays overlap. Adjust the position.", false},
    };
    for (const auto& c : cases) {
        editor.cancel();
        auto d = placed(c.frame);
        if (c.press) editor.propose(side(view(d), *c.press).target);
        auto v = view(d);
        EXPECT_EQ(v.status, c.status) << c.what;
        EXPECT_EQ(v.statusText, c.text) << c.what;
        EXPECT_EQ(v.apply, c.apply) << c.what;
        EXPECT_EQ(v.applyAction().has_value(), c.apply) << c.what;
        EXPECT_EQ(v.cancel, c.press.has_value()) << c.what;
        // Set as Main waits while a proposal moves the display.
        EXPECT_EQ(v.setMainEnabled, !v.changed) << c.what;
    }
}

TEST_F(ArrangementEditorTest, NudgesStopAtTheClampAndAlignmentsReachBothEnds) {
    // Right of R at the lowest offset that still shares 24 points of edge.
    auto d = placed(rect(2560, 1416, 1920, 1080));
    auto v = view(d);
    ASSERT_TRUE(v.nudges[1]);
    EXPECT_FALSE(v.nudges[1]->enabled) << "at the end of travel";
    EXPECT_TRUE(v.nudges[0]->enabled);
    EXPECT_EQ(v.nudges[0]->direction, DisplaySide::above);
    EXPECT_EQ(v.nudges[0]->label, "Move Above by 8 points");

    // 16 points from the end, a 32-point nudge moves 16.
    editor.setStep(32);
    d = placed(rect(2560, 1400, 1920, 1080));
    v = view(d);
    EXPECT_TRUE(v.nudges[1]->enabled);
    EXPECT_EQ(v.nudges[1]->target.offset, 1416);
    editor.propose(v.nudges[1]->target);
    EXPECT_EQ(view(d).statusText, "Preview · Vertical offset 1416 pt");
    editor.setStep(5); // not a step: ignored
    EXPECT_EQ(editor.step(), 32);

    // Below a reference shorter than itself, the end alignment starts before the reference does.
    editor.cancel();
    d = placed(rect(0, 982, 1920, 1080), rect(0, 0, 1512, 982));
    v = view(d);
    ASSERT_EQ(v.side, DisplaySide::below);
    EXPECT_EQ(v.alignments[2].title, "Right");
    EXPECT_EQ(v.alignments[2].target.offset, -408);
    EXPECT_EQ(v.alignments[0].target.offset, 0);
    EXPECT_EQ(v.alignments[0].title, "Left");
}

TEST_F(ArrangementEditorTest, ApplySendsTheProposedPlacementAndAChangedGeometryDropsTheProposal) {
    auto d = placed(rect(2560, 180, 1920, 1080));
    editor.propose(side(view(d), DisplaySide::below).target);
    editor.propose(view(d).alignments[2].target);
    auto v = view(d);
    const auto action = v.applyAction();
    ASSERT_TRUE(action);
    const auto& place = std::get<DisplayAction::Place>(action->value);
    EXPECT_EQ(place.side, DisplaySide::below);
    EXPECT_EQ(place.reference, "R");
    EXPECT_EQ(place.offset, 640);
    // The preview shows the display at its proposed place.
    for (const auto& tile : v.tiles)
        if (tile.id == "D") {
            EXPECT_EQ(tile.frame, rect(640, 1440, 1920, 1080));
        }

    // The same geometry keeps the proposal; a reference that moved drops it.
    editor.follow(ArrangementGeometry::of(d, model.arrangementReference(d)));
    EXPECT_TRUE(editor.draft());
    d.references[1].frame = rect(-1512, 100, 1512, 982);
    editor.follow(ArrangementGeometry::of(d, model.arrangementReference(d)));
    EXPECT_FALSE(editor.draft());

    // Busy: nothing to apply, and the nudges are off.
    editor.propose(side(view(d), DisplaySide::below).target);
    d.pending = true;
    v = view(d);
    EXPECT_FALSE(v.apply);
    EXPECT_FALSE(v.nudges[0]->enabled);
}

TEST_F(ArrangementEditorTest, MirroredAndSingleDisplaysOfferNoEditor) {
    auto d = placed(rect(2560, 180, 1920, 1080));
    d.mirrored = true;
    d.mirrorSource = 7;
    auto v = view(d);
    EXPECT_EQ(v.body, ArrangementView::Body::mirrored);
    EXPECT_FALSE(v.picker);
    EXPECT_FALSE(v.setMain);
    EXPECT_TRUE(v.stopMirroring && v.stopMirroringEnabled);
    d.mirrorSource = 0; // the master of a mirror set mirrors nothing itself
    EXPECT_FALSE(view(d).stopMirroring);

    auto alone = test::panel("A", "Alone", true);
    model.applyIdentities({alone});
    v = view(alone);
    EXPECT_EQ(v.body, ArrangementView::Body::noReference);
    EXPECT_FALSE(v.setMain) << "already the main display";
    EXPECT_EQ(v.tiles.size(), 1u);
}

} // namespace
} // namespace veluna
