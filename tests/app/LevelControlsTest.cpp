/*
 * Checks how a brightness level is typed, formatted, dragged and stepped for a group of displays.
 * The LevelEntry and formatPercent tests call plain functions. The slider tests drive the widget's
 * own children, found by object name, and compare the pairs its callback records: a level and
 * whether it is final. The group tests publish display levels to a model, click the buttons and
 * read which levels were asked for.
 */
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/BrightnessModel.h"
#include "app/Panels.h"
#include "app/console/DisplaySelection.h"
#include "app/console/NumberFormat.h"
#include "app/levels/LevelEntry.h"
#include "app/ui/levels/LevelEditor.h"
#include "app/ui/levels/ValueSlider.h"
#include "app/ui/scenes/GroupBrightness.h"

namespace veluna::test {
namespace {

using Send = LevelDrag::Send;

// With limits 0.05 and 1 the accepted whole numbers run from 5 to 100. Outer whitespace, a leading
// plus and leading zeros are allowed; a percent sign, a decimal point, an exponent or an inner
// space makes the text no level at all.
TEST(LevelEntryTest, TypedPercentagesWithinTheBrightnessLimits) {
    LevelEntry entry(0.05, 1);
    struct Case {
        const char* text;
        std::optional<double> level;
    };
    // The twenty-digit case does not fit in 64 bits and must end as no level, not as a wrapped
    // number.
    const Case cases[] = {
        {"50", 0.5},           {" 50 ", 0.5},
        {"+50", 0.5},          {"\n50\t", 0.5},
        {"007", 0.07},         {"5", 0.05},
        {"100", 1.0},          {"50%", std::nullopt},
        {"5.5", std::nullopt}, {"", std::nullopt},
        {"abc", std::nullopt}, {"101", std::nullopt},
        {"4", std::nullopt},   {"150", std::nullopt},
        {"-3", std::nullopt},  {"1e9", std::nullopt},
        {"5 0", std::nullopt}, {"99999999999999999999", std::nullopt},
        {"+", std::nullopt},   {"\xd9\xa5\xd9\xa0", std::nullopt}, // Arabic-Indic 50
    };
    for (const auto& c : cases)
        EXPECT_EQ(entry.level(c.text), c.level) << '"' << c.text << '"';
}

TEST(LevelEntryTest, StepperTitleAndFirstText) {
    LevelEntry entry(0.05, 1);
    EXPECT_EQ(entry.stepperValue(""), 5);
    EXPECT_EQ(entry.stepped("", 1), "6");
    EXPECT_EQ(entry.stepped("300", 1), "100");
    EXPECT_EQ(entry.stepped("1", -1), "5");
    EXPECT_EQ(entry.title("Brightness", QLocale("en_US")), "Brightness · 5\u2013100%");
    EXPECT_EQ(entry.title("سطوع", QLocale("ar")), "سطوع · \u0665\u2013\u0661\u0660\u0660%");
    EXPECT_EQ(LevelEntry::initialInput(0.02), "2");
    EXPECT_EQ(LevelEntry::initialInput(0.735), "74");
}

TEST(LevelEntryTest, PercentagesInTheLocalesForm) {
    EXPECT_EQ(formatPercent(0.735, QLocale("en_US")), "74%");
    // Rounded on the fraction's own decimal form, not on the binary product with 100.
    EXPECT_EQ(formatPercent(0.575, QLocale("en_US")), "58%");
    // Also an exact half: 54.5 goes down to the even 54, while 57.5 above goes up to the even 58.
    EXPECT_EQ(formatPercent(0.545, QLocale("en_US")), "54%");
    EXPECT_EQ(formatPercent(0.125, QLocale("en_US")), "12%"); // 12.5: half to even
    EXPECT_EQ(formatPercent(1.3, QLocale("en_US")), "130%");
    // The sign's place and spacing belong to the locale: a no-break space before it in German, the
    // sign first in Turkish, and Arabic's own digits and sign followed by an invisible direction
    // mark.
    EXPECT_EQ(formatPercent(0.5, QLocale("de_DE")), "50\u00A0%");
    EXPECT_EQ(formatPercent(0.5, QLocale("tr_TR")), "%50");
    EXPECT_EQ(formatPercent(0.5, QLocale("ar")), "\u0665\u0660\u066A\u061C");
}

// The callback writes to sent, which is declared before the slider so that it is built first and
// destroyed last.
struct ValueSliderTest : ::testing::Test {
    std::vector<Send> sent;
    ValueSlider slider{"Brightness", "Hardware",
                       "sun.max",    0.4,
                       0.05,         1,
                       true,         [this](double level, bool final) { sent.push_back({level, final}); }};
    QSlider* knob() { return slider.findChild<QSlider*>("slider"); }
    QToolButton* percent() { return slider.findChild<QToolButton*>("percent"); }
};

// Positions are thousandths, so 550 is 0.55. While the knob is down each change goes out as not
// final; letting go repeats the last level as final, which is why two moves give three sends.
TEST_F(ValueSliderTest, ADragSendsEveryStepAndItsLastLevelOnceMoreAsFinal) {
    knob()->setSliderDown(true);
    knob()->setValue(550);
    knob()->setValue(700);
    EXPECT_EQ(percent()->text(), "70%"); // the drafted level, although the caller still says 40 %
    knob()->setSliderDown(false);
    EXPECT_EQ(sent, (std::vector<Send>{{0.55, false}, {0.7, false}, {0.7, true}}));
    sent.clear();
    // Nothing was drafted since the press, so letting go has no level to repeat.
    knob()->setSliderDown(true);
    knob()->setSliderDown(false);
    EXPECT_TRUE(sent.empty()) << "a press and let-go without movement";
}

// No drag is open, so the step from 0.4 to 0.41 is final at once and is not sent twice.
TEST_F(ValueSliderTest, AKeyChangeIsOneFinalLevel) {
    slider.show();
    knob()->setFocus();
    QTest::keyClick(knob(), Qt::Key_Right);
    EXPECT_EQ(sent, (std::vector<Send>{{0.41, true}}));
}

// The final send does not happen inside hide() but when events are next processed, so the list is
// compared both before and after that.
TEST_F(ValueSliderTest, HidingInTheMiddleOfADragSendsTheDraftOnTheNextTurn) {
    slider.show();
    knob()->setSliderDown(true);
    knob()->setValue(600);
    slider.hide();
    EXPECT_EQ(sent, (std::vector<Send>{{0.6, false}}));
    QCoreApplication::processEvents();
    EXPECT_EQ(sent, (std::vector<Send>{{0.6, false}, {0.6, true}}));
}

// The knob cannot go below its minimum, but the text still tells the true 2%. The editor starts
// from that 2, which is under the floor of 5, so neither the button nor Return sends it until a
// valid number is typed.
TEST_F(ValueSliderTest, ALevelBelowTheLimitsIsShownAsItIsAndTheEditorRefusesIt) {
    slider.setValue(0.02);
    EXPECT_EQ(knob()->value(), knob()->minimum());
    EXPECT_EQ(percent()->text(), "2%");
    slider.show();
    QTest::mouseClick(percent(), Qt::LeftButton);
    auto* editor = slider.editor();
    ASSERT_TRUE(editor);
    auto* field = editor->findChild<QLineEdit*>("percentage");
    auto* apply = editor->findChild<QPushButton*>("apply");
    EXPECT_EQ(field->text(), "2");
    EXPECT_FALSE(apply->isEnabled());
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(sent.empty());
    field->setText("50");
    EXPECT_TRUE(apply->isEnabled());
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(sent, (std::vector<Send>{{0.5, true}}));
}

TEST_F(ValueSliderTest, EscapeClosesTheEditorWithoutSendingAndADisabledSliderOpensNone) {
    slider.show();
    QTest::mouseClick(percent(), Qt::LeftButton);
    ASSERT_TRUE(slider.editor());
    slider.editor()->findChild<QLineEdit*>("percentage")->setText("60");
    QTest::keyClick(slider.editor(), Qt::Key_Escape);
    // Deferred deletions are not run by ordinary event processing here, so they are sent by hand
    // before asking whether the editor is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(slider.editor());
    slider.setEnabled(false);
    QTest::mouseClick(percent(), Qt::LeftButton);
    EXPECT_FALSE(slider.editor());
    EXPECT_TRUE(sent.empty());
}

// The model comes from a base class, so it exists before the group control that is built on it.
struct GroupBrightnessTest : ::testing::Test, BrightnessModel {
    GroupBrightness group{model};
    QPushButton* dim() { return group.findChild<QPushButton*>("dim"); }
    QPushButton* brighten() { return group.findChild<QPushButton*>("brighten"); }
    QToolButton* undo() { return group.findChild<QToolButton*>("undo"); }
};

// Dimming is offered while at least one display is above 0.05, and brightening while one is below
// 1. A step is 0.05, so B goes from 0.5 to 0.45, while A, already under the floor at 0.03, is left
// there and not raised to it.
TEST_F(GroupBrightnessTest, StepsStopAtTheFloorAndTheCeiling) {
    publish({{"A", 1.0}, {"B", 1.0}});
    EXPECT_FALSE(brighten()->isEnabled());
    EXPECT_TRUE(dim()->isEnabled());
    publish({{"A", 0.05}, {"B", 0.03}});
    EXPECT_FALSE(dim()->isEnabled());
    EXPECT_TRUE(brighten()->isEnabled());
    publish({{"A", 0.03}, {"B", 0.5}});
    dim()->click();
    EXPECT_EQ(levels, (Levels{{"A", 0.03}, {"B", 0.45}}));
}

// The second publish plays the displays reporting the stepped levels. Undo asks for the levels
// from before the step and hides at once, without waiting for another publish.
TEST_F(GroupBrightnessTest, UndoAppearsAfterAStepAndPuttingTheLevelsBackRemovesIt) {
    publish({{"A", 0.5}, {"B", 0.6}});
    EXPECT_TRUE(undo()->isHidden());
    brighten()->click();
    publish({{"A", 0.55}, {"B", 0.65}});
    EXPECT_FALSE(undo()->isHidden());
    EXPECT_TRUE(undo()->isEnabled());
    levels.clear();
    undo()->click();
    EXPECT_EQ(levels, (Levels{{"A", 0.5}, {"B", 0.6}}));
    EXPECT_TRUE(undo()->isHidden());
}

// Both levels have room either way, so only the pending confirmation can disable the buttons.
TEST_F(GroupBrightnessTest, NothingStepsWhileAModeChangeAwaitsConfirmation) {
    publish({{"A", 0.5}, {"B", 0.6}});
    model.setConfirmation(DisplayWindow::ModeConfirmation{"A", 12});
    EXPECT_FALSE(dim()->isEnabled());
    EXPECT_FALSE(brighten()->isEnabled());
}

} // namespace
} // namespace veluna::test
