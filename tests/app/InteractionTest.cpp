/*
 * Checks the press and hover effects on bare widgets by sending them mouse, enter and leave events
 * and reading the effect's values. Animated changes are awaited by polling, while under Reduce
 * Motion the end value has to be there right after the event. That setting is shared by the whole
 * process, so a guard turns it off again after each use.
 */
#include <QEnterEvent>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "app/ui/Interaction.h"

namespace veluna::test {
namespace {

struct ReduceMotion {
    // The destructor sets the flag to false rather than to its earlier value, so an inner guard
    // would switch it off for the outer one.
    explicit ReduceMotion(bool on) { setReduceMotion(on); }
    ~ReduceMotion() { setReduceMotion(false); }
};

// Polls for up to 100 rounds of 10 ms, about a second, while events keep running so that
// animations advance. Running out of time is not a failure here; the check after the call has to
// catch it.
void waitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 100 && !done(); ++i)
        QTest::qWait(10);
}

TEST(PressFeedback, APressDimsAndShrinksAndTheReleaseSpringsBack) {
    QPushButton button("Apply");
    button.resize(100, 30);
    auto* feedback = PressFeedback::install(&button, 0.975);
    EXPECT_EQ(button.graphicsEffect(), feedback);

    QTest::mousePress(&button, Qt::LeftButton);
    waitFor([&] { return feedback->progress() == 1; });
    EXPECT_DOUBLE_EQ(feedback->opacity(), PressFeedback::pressedOpacity);
    EXPECT_DOUBLE_EQ(feedback->scale(), 0.975);

    QTest::mouseRelease(&button, Qt::LeftButton);
    waitFor([&] { return feedback->progress() == 0; });
    EXPECT_DOUBLE_EQ(feedback->opacity(), 1);
    EXPECT_DOUBLE_EQ(feedback->scale(), 1);
}

TEST(PressFeedback, UnderReduceMotionAPressOnlyDimsAndAtOnce) {
    ReduceMotion reduced(true);
    QPushButton button("Apply");
    auto* feedback = PressFeedback::install(&button, 0.9);
    QTest::mousePress(&button, Qt::LeftButton);
    EXPECT_EQ(feedback->progress(), 1) << "no animation";
    EXPECT_DOUBLE_EQ(feedback->opacity(), PressFeedback::pressedOpacity);
    QTest::mouseRelease(&button, Qt::LeftButton);
    EXPECT_EQ(feedback->progress(), 0);
}

// The release spring starts at rest, overshoots a little (damping below 1) and settles at 1.
TEST(PressFeedback, TheReleaseSpringOvershootsSlightlyAndSettles) {
    EXPECT_DOUBLE_EQ(PressFeedback::spring(0), 0);
    double peak = 0;
    // Samples the curve at 101 points from 0 to 1. The peak must pass 1 but stay under 1.05, so
    // the overshoot is there and remains small.
    for (int i = 0; i <= 100; ++i)
        peak = std::max(peak, PressFeedback::spring(i / 100.0));
    EXPECT_GT(peak, 1.0);
    EXPECT_LT(peak, 1.05);
    EXPECT_NEAR(PressFeedback::spring(0.99), 1, 0.005);
    EXPECT_EQ(PressFeedback::spring(1), 1);
}

TEST(RowHighlight, ThePointerLightsTheRowAndLeavingDimsIt) {
    for (bool reduced : {false, true}) {
        ReduceMotion motion(reduced);
        QWidget row;
        row.resize(200, 40);
        auto* highlight = RowHighlight::install(&row);
        // The row is never shown, so no real pointer can enter it; the event is sent to it
        // directly.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(&row, &enter);
        EXPECT_TRUE(highlight->active());
        if (reduced) {
            EXPECT_EQ(highlight->level(), 1) << "no fade under Reduce Motion";
        }
        // Returns at once under Reduce Motion, where the level is already 1, so both rounds can
        // share the rest of the test.
        waitFor([&] { return highlight->level() == 1; });
        EXPECT_EQ(highlight->level(), 1);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&row, &leave);
        EXPECT_FALSE(highlight->active());
        waitFor([&] { return highlight->level() == 0; });
        EXPECT_EQ(highlight->level(), 0);
    }
}

} // namespace
} // namespace veluna::test
