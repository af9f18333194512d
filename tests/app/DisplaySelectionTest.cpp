/*
 * Drives DisplaySelection without widgets: panel snapshots go in through applyIdentities, and
 * change notifications and the actions caught by the two outlets come out. The fixture's outlets
 * only record, so a test that needs the effect of a sent level applies the next snapshot by hand.
 * Changes made inside a publish are gathered and announced once when the outermost one ends.
 * Editors, tiles, lights and scene checks follow the latest snapshot, which is why their tests
 * start by applying one.
 */
#include "app/console/DisplaySelection.h"

#include <gtest/gtest.h>

#include "app/Panels.h"
#include "core/MemoryDefaults.h"

namespace veluna {
namespace {

using test::panel;
using Field = DisplaySelection::Field;

// Keeps what left through each outlet, in the order it was sent; a display action is stored with
// the uuid of the display it was meant for.
struct Sent {
    std::vector<std::pair<std::string, DisplayAction>> actions;
    std::vector<WorkspaceAction> workspace;
};

class DisplaySelectionTest : public ::testing::Test {
protected:
    MemoryDefaults defaults;
    Sent sent;
    DisplaySelection model{
        defaults,
        [this](const PhysicalDisplay& d, const DisplayAction& a) { sent.actions.emplace_back(d.uuid, a); },
        [this](const WorkspaceAction& a) { sent.workspace.push_back(a); }};

    // A panel with a brightness reading. Without one a display has no light and cannot take part
    // in a scene test.
    DisplayWindow::Panel bright(const std::string& uuid, double level) {
        auto p = panel(uuid, "Monitor " + uuid);
        p.brightness = level;
        return p;
    }
    // Each call makes a new id, so two scenes with the same targets still differ; a test that
    // compares a scene must keep the one it made.
    LightScene scene(std::vector<LightScene::Target> targets) {
        return {QUuid::createUuid(), "Evening", std::move(targets)};
    }
};

TEST_F(DisplaySelectionTest, OnePublishNotifiesOnceWithTheFieldsItChanged) {
    using Fields = DisplaySelection::Fields;
    // One entry per notification, so the size counts the signals and each entry holds the fields
    // that signal named.
    std::vector<Fields> notes;
    // A view's connection goes with the view: pages are made anew while the model lives on.
    auto* view = new QObject;
    QObject::connect(&model, &DisplaySelection::changed, view, [&](Fields f) { notes.push_back(f); });

    model.setPage(ConsolePage::display); // the initial value: no news
    EXPECT_TRUE(notes.empty());
    model.setPage(ConsolePage::scenes); // outside a publish: at once
    EXPECT_EQ(notes, (std::vector<Fields>{{Field::page}}));

    notes.clear();
    // Volume changes twice but is named once, login keeps its value and is left out, and the inner
    // publish must not announce preview early. The result is a single entry with three fields.
    model.publish([&] {
        model.setVolume(0.5);
        model.setNotice("Saved");
        model.setVolume(0.4);
        model.setLogin(false);                          // unchanged
        model.publish([&] { model.setPreview(true); }); // joins the outer publish
        EXPECT_TRUE(notes.empty());
    });
    EXPECT_EQ(notes, (std::vector<Fields>{{Field::volume, Field::notice, Field::preview}}));

    // The controller rebuilds its panels for every publish; only a different snapshot is news.
    notes.clear();
    // The two snapshots are built separately but compare equal, so only the first is news, and the
    // empty publish adds nothing. That leaves one entry for three calls.
    model.applyIdentities({panel("A", "One")});
    model.applyIdentities({panel("A", "One")});
    model.publish([] {});
    EXPECT_EQ(notes, (std::vector<Fields>{{Field::panels}}));

    // Destroying the context object drops the connection, so the page change that follows is not
    // recorded. The one entry still counted is the panels note from above.
    delete view;
    model.setPage(ConsolePage::display);
    EXPECT_EQ(notes.size(), 1u);
}

TEST_F(DisplaySelectionTest, MenuDesignIsSentOnlyWhenItChanges) {
    // Starts from the design the model already holds, so handing it back is no change. Of the
    // three calls only the first with the new detail is sent.
    MenuBarDesign design = model.menuDesign();
    model.setMenuDesign(design);
    EXPECT_TRUE(sent.workspace.empty());
    design.detail = MenuBarDesign::Detail::rate;
    model.setMenuDesign(design);
    model.setMenuDesign(design);
    ASSERT_EQ(sent.workspace.size(), 1u);
    EXPECT_EQ(std::get<WorkspaceAction::MenuDesign>(sent.workspace[0].value).design, design);
}

TEST_F(DisplaySelectionTest, IdentitiesAppliedAndTheEditorClosesWhenItsDisplayIsGone) {
    model.applyIdentities({panel("A", "One"), panel("B", "Two")});
    // Neither panel was given an artwork, so the model has to hand out different ones within a
    // single snapshot.
    EXPECT_NE(model.panels()[0].identity.artwork, model.panels()[1].identity.artwork);
    model.edit(model.panels()[1]);
    ASSERT_TRUE(model.editingDisplay());
    EXPECT_EQ(model.selectedID(), "B");
    // Losing another display leaves the editor open even though B moves from index 1 to 0, so the
    // editor follows the display and not its position. It closes only when B itself is missing
    // from the snapshot.
    model.applyIdentities({panel("B", "Two")});
    EXPECT_TRUE(model.editingDisplay());
    model.applyIdentities({panel("A", "One")});
    EXPECT_FALSE(model.editingDisplay());
}

TEST_F(DisplaySelectionTest, EditorsAreRefusedWhileAConfirmationOrAnotherSheetIsOpen) {
    model.applyIdentities({panel("A", "One")});
    // An open confirmation refuses both editors, and the refused menu editor must not send its
    // Show action either.
    model.setConfirmation(DisplayWindow::ModeConfirmation{"One", 12});
    model.edit(model.panels()[0]);
    model.openMenuEditor();
    EXPECT_FALSE(model.editingDisplay());
    EXPECT_FALSE(model.editingMenu());
    EXPECT_TRUE(sent.workspace.empty());

    model.setConfirmation(std::nullopt);
    // The palette does not block an editor: opening the menu editor closes it. The menu editor
    // then counts as an open sheet, so the display editor below is refused.
    model.setPalette(true);
    model.openMenuEditor();
    EXPECT_TRUE(model.editingMenu());
    EXPECT_FALSE(model.palette());
    ASSERT_EQ(sent.workspace.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<WorkspaceAction::Show>(sent.workspace[0].value));
    model.edit(model.panels()[0]);
    EXPECT_FALSE(model.editingDisplay());
}

TEST_F(DisplaySelectionTest, SelectedNeedsAnID) {
    model.applyIdentities({panel("A", "One")});
    // A snapshot alone selects nothing; there is no fallback to the first panel.
    EXPECT_FALSE(model.selected());
    model.setSelectedID("A");
    EXPECT_EQ(model.selected()->name, "One");
}

TEST_F(DisplaySelectionTest, ArrangementReferenceFallsBackToTheFirst) {
    auto p = panel("A", "One");
    p.references = {{1, "R1", "First", {}, false}, {2, "R2", "Second", {}, true}};
    p.preferredReference = "R2";
    EXPECT_EQ(model.arrangementReference(p)->key, "R2");
    // A stored choice for the display takes precedence over its preferred reference. Since "gone"
    // matches no key, the answer is the first reference, R1, and not the preferred R2.
    model.setReferences({{"A", "gone"}});
    EXPECT_EQ(model.arrangementReference(p)->key, "R1");
    p.references.clear();
    EXPECT_FALSE(model.arrangementReference(p));
}

TEST_F(DisplaySelectionTest, ArrangementTiles) {
    // The third argument makes this the main display, as the first tile shows.
    auto laptop = panel("L", "Laptop", true);
    laptop.builtIn = true;
    auto veluna = panel("V", "Veluna monitor");
    // V and M both have a mirror source. V also has a current rung and keeps its tile, while M has
    // none and is left out.
    veluna.mirrorSource = 9;
    veluna.currentRung = Rung{1920, 1080};
    auto mirror = panel("M", "Mirror");
    mirror.mirrorSource = 1;
    auto off = panel("O", "Off");
    off.connected = false;
    // A shared reference gives one tile; one that is a listed display gives none.
    DisplayWindow::Reference shared{7, "R", "Remote", {{0, 0}, {10, 10}}, false};
    // The laptop's second reference has the key "V", the uuid of a panel in the same snapshot, so
    // it must not appear a second time as a remote tile.
    laptop.references = {shared, {8, "V", "Veluna monitor", {}, false}};
    veluna.references = {shared};
    model.applyIdentities({laptop, veluna, mirror, off});
    // Four panels and three references come down to L and V, then one tile for the shared R. M,
    // which mirrors, and O, which is off, get none.
    auto tiles = model.arrangementTiles();
    ASSERT_EQ(tiles.size(), 3u);
    EXPECT_EQ(tiles[0].id, "L");
    EXPECT_EQ(tiles[0].icon, "laptopcomputer");
    EXPECT_EQ(tiles[0].title, "Built-in Display");
    EXPECT_TRUE(tiles[0].main);
    EXPECT_EQ(tiles[1].id, "V");
    EXPECT_TRUE(tiles[1].selectable);
    EXPECT_EQ(tiles[2].id, "R");
    EXPECT_FALSE(tiles[2].selectable);
}

TEST_F(DisplaySelectionTest, LightsLeaveOutVirtualOffAndUnreadDisplays) {
    auto virt = bright("V", 0.5);
    virt.isVirtual = true;
    auto off = bright("O", 0.5);
    off.connected = false;
    // The virtual and the disconnected panel do have a brightness, so each is left out for its
    // flag alone; N is left out because it has no reading.
    model.applyIdentities({bright("A", 0.4), virt, off, panel("N", "No reading")});
    auto lights = model.lights();
    ASSERT_EQ(lights.size(), 1u);
    EXPECT_EQ(lights[0].id, "A");
}

TEST_F(DisplaySelectionTest, CanApplyIsFalseWhileAnyPanelIsPending) {
    auto pending = panel("P", "Busy");
    pending.pending = true;
    model.applyIdentities({bright("A", 0.4), pending});
    // The scene names only A, yet the pending P blocks it: the check covers the whole snapshot and
    // not just the scene's targets.
    auto evening = scene({{"A", "", 0.2}});
    EXPECT_FALSE(model.canApply(evening));
    model.applyIdentities({bright("A", 0.4)});
    EXPECT_TRUE(model.canApply(evening));
}

TEST_F(DisplaySelectionTest, ApplyingTwiceKeepsTheLevelsBeforeTheSecondAndUndoClearsThem) {
    model.applyIdentities({bright("A", 0.4), bright("B", 0.9)});
    auto evening = scene({{"A", "", 0.2}, {"B", "", 0.3}});
    model.applyScene(evening, false);
    ASSERT_EQ(sent.actions.size(), 2u);
    EXPECT_EQ(sent.actions[0].first, "A");
    auto level = std::get<DisplayAction::Level>(sent.actions[0].second.value);
    EXPECT_EQ(level.value, 0.2);
    EXPECT_TRUE(level.final);
    // The controller would publish the new levels; the second application's snapshot holds them.
    model.applyIdentities({bright("A", 0.2), bright("B", 0.3)});
    // The levels to return to are taken from the snapshot in force just before the application,
    // and only for the displays this scene touches. That gives A at 0.2, neither the 0.4 from
    // before the first scene nor an entry for B. The name comes from the panel, as the target's
    // own is empty.
    model.applyScene(scene({{"A", "", 0.7}}), false);
    ASSERT_TRUE(model.previousScene());
    EXPECT_EQ(model.previousScene()->targets, (std::vector<LightScene::Target>{{"A", "Monitor A", 0.2}}));
    EXPECT_EQ(model.previousScene()->name, "Previous brightness");
    model.applyIdentities({bright("A", 0.7), bright("B", 0.3)});
    // The second argument marks this as an undo. It sends A back to 0.2 and clears the stored
    // scene, so an undo cannot itself be undone.
    model.applyScene(*model.previousScene(), true);
    EXPECT_FALSE(model.previousScene());
    EXPECT_EQ(std::get<DisplayAction::Level>(sent.actions.back().second.value).value, 0.2);
}

TEST_F(DisplaySelectionTest, ASceneWithADisconnectedDisplaySendsNothing) {
    model.applyIdentities({bright("A", 0.4)});
    // A is connected and could take its level, but a scene is applied whole or not at all, so the
    // missing B stops both.
    model.applyScene(scene({{"A", "", 0.2}, {"B", "", 0.3}}), false);
    EXPECT_TRUE(sent.actions.empty());
    EXPECT_EQ(model.sceneError(), "Connect all displays in the scene and wait for brightness detection.");
}

TEST_F(DisplaySelectionTest, AnOutletThatRepublishesDoesNotBreakTheApplication) {
    // The controller rebuilds the panels synchronously while a level is being sent.
    DisplaySelection* self = nullptr;
    // The outlet has to call the model it is being passed to, so it goes through a pointer that is
    // set once construction is done.
    DisplaySelection republishing(
        defaults,
        [&](const PhysicalDisplay&, const DisplayAction&) {
            // Empties the snapshot after the first level, while applyScene still has B to send.
            // Both levels must go out, so the loop cannot depend on the live panel list.
            self->applyIdentities({});
            sent.actions.push_back({});
        },
        [](const WorkspaceAction&) {});
    self = &republishing;
    republishing.applyIdentities({bright("A", 0.4), bright("B", 0.6)});
    republishing.applyScene(scene({{"A", "", 0.2}, {"B", "", 0.3}}), false);
    EXPECT_EQ(sent.actions.size(), 2u);
}

TEST_F(DisplaySelectionTest, StoringScenes) {
    auto good = scene({{"A", "One", 0.5}});
    model.storeScenes({good});
    EXPECT_EQ(model.scenes(), std::vector{good});
    EXPECT_FALSE(model.sceneError());
    // A level of 2 lies above full brightness, so the save is refused as a whole and the scenes
    // stored before stay in place.
    auto bad = scene({{"A", "One", 2}});
    model.storeScenes({bad});
    EXPECT_EQ(model.scenes(), std::vector{good});
    EXPECT_EQ(model.sceneError(), "Could not save. Check the scene name and brightness.");
}

} // namespace
} // namespace veluna
