/*
 * Checks lighting scenes from the rules for a draft up to the page that lists, edits, applies and
 * deletes them. The draft and mood tests need no widgets. The page tests publish displays to a
 * model, click the page's children by object name, and read the stored scenes and the levels asked
 * for. Widgets the page drops may wait for a deferred deletion, so the tests send those events
 * before searching for a card or alert again.
 */
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include "app/BrightnessModel.h"
#include "app/Panels.h"
#include "app/levels/SceneDraft.h"
#include "app/ui/StatusItem.h"
#include "app/ui/scenes/GroupBrightness.h"
#include "app/ui/scenes/Horizon.h"
#include "app/ui/scenes/LightingScenesPage.h"
#include "app/ui/scenes/SceneEditor.h"
#include "engine/model/AppLanguage.h"

namespace veluna::test {
namespace {

TEST(SceneDraftTest, NamesTargetsAndTheSavedList) {
    LightScene night{QUuid::createUuid(), "Night", {{"A", "One", 0.2}}};
    // Equal to "Night" once the outer spaces and the case are ignored.
    LightScene draft{QUuid::createUuid(), "  night ", {{"A", "One", 0.3}}};
    EXPECT_TRUE(SceneDraft::duplicate(draft, {night}));
    EXPECT_FALSE(SceneDraft::canSave(draft, {night}));
    EXPECT_FALSE(SceneDraft::duplicate(night, {night})) << "its own name";
    draft.name = "   ";
    EXPECT_FALSE(SceneDraft::canSave(draft, {}));
    draft.name = " Evening ";
    // A new scene is appended with its name trimmed. A scene already in the list is replaced in
    // place even when its name has changed, as "Late" shows below.
    auto list = SceneDraft::saved(draft, {night});
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].name, "Evening");
    night.name = "Late";
    EXPECT_EQ(SceneDraft::saved(night, list)[0].name, "Late") << "an edited scene keeps its place";
    EXPECT_EQ(SceneDraft::listHeight(1, 3), 264);
    EXPECT_EQ(SceneDraft::listHeight(4, 1), 290);
    // The slider's lower end is 0.05, but it reaches down to a level already below that, so 0.02
    // can be shown as it is.
    EXPECT_EQ(SceneDraft::sliderLower(0.02), 0.02);
    EXPECT_EQ(SceneDraft::sliderLower(0.5), 0.05);
    // Without targets there are no levels to take over, and a good name alone does not make the
    // scene savable.
    draft.targets.clear();
    EXPECT_FALSE(SceneDraft::currentLevels(draft, {{"A", "One", 0.4}}));
    EXPECT_FALSE(SceneDraft::canSave(draft, {}));
}

// Dusk includes both of its ends, 0.3 and 0.6. NaN is neither below the one nor above the other
// and gives dusk as well.
TEST(HorizonTest, MoodFollowsTheLevel) {
    EXPECT_EQ(horizonMood(0.29), HorizonMood::night);
    EXPECT_EQ(horizonMood(0.3), HorizonMood::dusk);
    EXPECT_EQ(horizonMood(0.6), HorizonMood::dusk);
    EXPECT_EQ(horizonMood(0.61), HorizonMood::day);
    EXPECT_EQ(horizonMood(std::nan("")), HorizonMood::dusk);
}

struct LightingScenesPageTest : ::testing::Test, BrightnessModel {
    LightingScenesPage page{model};
    // Cards count in the order they became children of the page, and the index must be that of an
    // existing card. A replaced card still waiting for deletion would be counted too.
    QPushButton* applyOf(int card) {
        return page.findChildren<QWidget*>("sceneCard")[card]->findChild<QPushButton*>("apply");
    }
};

TEST_F(LightingScenesPageTest, OneDisplayGetsATitleTwoGetTheGroupControl) {
    // Before the first publish there are no displays: the page says so, and no scene can be
    // started.
    EXPECT_FALSE(page.findChild<QWidget*>("noLights")->isHidden());
    EXPECT_FALSE(page.findChild<QPushButton*>("newScene")->isEnabled());
    publish({{"A", 0.5}});
    publish({{"A", 0.6}}); // the one display's title is kept, not made anew
    EXPECT_EQ(page.findChildren<QWidget*>("singleTitle").size(), 1);
    EXPECT_TRUE(page.findChild<GroupBrightness*>()->isHidden());
    EXPECT_TRUE(page.findChild<QWidget*>("noLights")->isHidden());
    publish({{"A", 0.5}, {"B", 0.6}});
    EXPECT_FALSE(page.findChild<GroupBrightness*>()->isHidden());
    EXPECT_EQ(page.findChildren<QWidget*>("row").size(), 2);
}

TEST_F(LightingScenesPageTest, APresetSavedAppliedToTwoDisplaysAndUndone) {
    publish({{"A", 0.5}, {"B", 0.6}});
    // Starting from a preset gives every published display the preset's level, so B's target is
    // 0.75 although it stands at 0.6.
    page.start("Daylight", 0.75);
    ASSERT_TRUE(page.editor());
    EXPECT_EQ(page.editor()->scene().name, "Daylight");
    EXPECT_EQ(page.editor()->scene().targets[1].level, 0.75);
    page.editor()->findChild<QPushButton*>("save")->click();
    ASSERT_EQ(model.scenes().size(), 1u);
    // A card or sheet the page has let go of can still be found by name until its deletion has
    // run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    applyOf(0)->click();
    EXPECT_EQ(levels, (Levels{{"A", 0.75}, {"B", 0.75}}));
    // Applying only asks for levels. The card says "In use" after the displays report the scene's
    // levels, which this publish plays.
    publish({{"A", 0.75}, {"B", 0.75}});
    EXPECT_EQ(applyOf(0)->text(), "In use");
    EXPECT_FALSE(applyOf(0)->isEnabled());
    auto* undo = page.findChild<QPushButton*>("undo");
    EXPECT_FALSE(undo->isHidden());
    // Emptied so that the next comparison sees only what undo asks for: the levels from before the
    // scene was applied.
    levels.clear();
    undo->click();
    EXPECT_EQ(levels, (Levels{{"A", 0.5}, {"B", 0.6}}));
    EXPECT_TRUE(undo->isHidden());

    // A second preset of the same name is refused until renamed.
    page.start("Daylight", 0.2);
    ASSERT_TRUE(page.editor());
    EXPECT_FALSE(page.editor()->findChild<QLabel*>("duplicate")->isHidden());
    EXPECT_FALSE(page.editor()->findChild<QPushButton*>("save")->isEnabled());
    page.editor()->findChild<QLineEdit*>("name")->setText("Evening");
    EXPECT_TRUE(page.editor()->findChild<QPushButton*>("save")->isEnabled());

    // The open sheet takes a new language at once and keeps what was typed.
    AppLanguage::shared().select("ar");
    EXPECT_EQ(page.editor()->layoutDirection(), Qt::RightToLeft);
    // The key of the text is its Chinese wording, and the expected value comes from the same
    // lookup as the button's. The next check makes sure that it did not simply stay English.
    EXPECT_EQ(page.editor()->findChild<QPushButton*>("save")->text(), menuText(L("保存")));
    EXPECT_NE(page.editor()->findChild<QPushButton*>("save")->text(), "Save");
    EXPECT_EQ(page.editor()->findChild<QLineEdit*>("name")->text(), "Evening");
    // The language is shared by the whole process, and later tests compare English texts.
    AppLanguage::shared().select("en-US");
    EXPECT_EQ(page.editor()->findChild<QPushButton*>("save")->text(), "Save");
}

// The scene can be applied while both of its displays are published. Once B is gone the card is
// marked as waiting and its button is disabled, although A is still there.
TEST_F(LightingScenesPageTest, ASceneNamingADisplayThatIsGoneWaitsAndCannotBeApplied) {
    publish({{"A", 0.5}, {"B", 0.6}});
    model.storeScenes({LightScene{QUuid::createUuid(), "Both", {{"A", "One", 0.3}, {"B", "Two", 0.3}}}});
    EXPECT_FALSE(page.findChild<QLabel*>("waiting"));
    publish({{"A", 0.5}});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(page.findChild<QLabel*>("waiting"));
    EXPECT_FALSE(applyOf(0)->isEnabled());
    // With true the scene is removed at once; without it the page asks first, as the next test
    // checks.
    page.remove(model.scenes()[0], true);
    EXPECT_TRUE(model.scenes().empty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(page.findChildren<QWidget*>("sceneCard").isEmpty());
}

TEST_F(LightingScenesPageTest, TheDeleteAlertAsksInItsTextAndCancelIsItsDefault) {
    publish({{"A", 0.5}});
    // The name carries markup on purpose: the alert has to show the tags as typed, not a bold
    // word.
    model.storeScenes({LightScene{QUuid::createUuid(), "<b>Night</b>", {{"A", "One", 0.3}}}});
    // Cancel comes first because it leaves the scene in place for the second round, which deletes
    // it.
    for (bool confirm : {false, true}) {
        page.remove(model.scenes()[0]);
        auto* box = page.findChild<QMessageBox*>("deleteScene");
        ASSERT_TRUE(box);
        // Without a window manager no title shows: the question is the text itself.
        EXPECT_EQ(box->text(), "Delete this lighting scene?");
        // Qt's own object name for the label that holds a message box's informative text.
        auto* detail = box->findChild<QLabel*>("qt_msgbox_informativelabel");
        ASSERT_TRUE(detail);
        EXPECT_EQ(detail->textFormat(), Qt::PlainText);
        EXPECT_TRUE(detail->text().contains("<b>Night</b>"));
        auto* cancel = box->findChild<QPushButton*>("cancel");
        EXPECT_EQ(box->defaultButton(), cancel);
        EXPECT_EQ(box->escapeButton(), cancel);
        (confirm ? box->findChild<QPushButton*>("delete") : cancel)->click();
        // The closed alert has to be gone before the next round, or the search by name could find
        // it again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(model.scenes().size(), confirm ? 0u : 1u);
    }
}

} // namespace
} // namespace veluna::test
