// The copy button's "Copied" on virtual time: two seconds after a copy that took, at once when the
// text changes, not restarted by a second copy, never after a write that failed.
#include "app/pages/DiagnosticsCopy.h"

#include <gtest/gtest.h>

#include "core/ManualScheduler.h"

namespace veluna {
namespace {

// A pasteboard that holds the user's text until a write takes.
struct FakeClipboard : Clipboard {
    std::string text = "the user's own text";
    bool fails = false;
    bool write(const std::string& t) override {
        if (fails) return false;
        text = t;
        return true;
    }
};

struct DiagnosticsCopyTest : ::testing::Test {
    ManualScheduler scheduler;
    FakeClipboard clipboard;
    int changes = 0;
    DiagnosticsCopy copy{&clipboard, &scheduler, [this] { ++changes; }};
    DiagnosticsCopyTest() { copy.show("text"); }
};

TEST_F(DiagnosticsCopyTest, CopiedLastsTwoSecondsAndASecondCopyDoesNotRestartIt) {
    copy.copy("text");
    EXPECT_TRUE(copy.copied());
    EXPECT_EQ(clipboard.text, "text");
    scheduler.advance(seconds(1.5));
    copy.copy("text");
    EXPECT_EQ(changes, 1) << "still copied: no change";
    scheduler.advance(seconds(0.49));
    EXPECT_TRUE(copy.copied());
    scheduler.advance(seconds(0.01));
    EXPECT_FALSE(copy.copied());
    EXPECT_EQ(changes, 2);
}

TEST_F(DiagnosticsCopyTest, ANewTextEndsCopiedAtOnceAndTheSameTextDoesNot) {
    copy.copy("text");
    copy.show("text");
    EXPECT_TRUE(copy.copied());
    copy.show("other text");
    EXPECT_FALSE(copy.copied());
    // The ended wait does not come back.
    copy.copy("other text");
    scheduler.advance(seconds(1));
    copy.show("third");
    copy.copy("third");
    scheduler.advance(seconds(1.5));
    EXPECT_TRUE(copy.copied()) << "its own two seconds";
    scheduler.advance(seconds(0.5));
    EXPECT_FALSE(copy.copied());
}

TEST_F(DiagnosticsCopyTest, AFailedWriteShowsNothingCopiedAndLeavesThePasteboard) {
    clipboard.fails = true;
    copy.copy("text");
    EXPECT_FALSE(copy.copied());
    EXPECT_EQ(clipboard.text, "the user's own text");
    EXPECT_EQ(changes, 0);
    // After a copy that took, one that fails takes "Copied" away.
    clipboard.fails = false;
    copy.copy("text");
    clipboard.fails = true;
    copy.copy("text");
    EXPECT_FALSE(copy.copied());
    EXPECT_EQ(clipboard.text, "text");
    DiagnosticsCopy none{nullptr, &scheduler, nullptr};
    EXPECT_FALSE(none.canCopy());
    none.copy("text");
    EXPECT_FALSE(none.copied());
}

TEST_F(DiagnosticsCopyTest, TheWaitStopsWhileThePageIsOffTheScreen) {
    copy.copy("text");
    copy.setOnScreen(false);
    scheduler.advance(seconds(5));
    EXPECT_TRUE(copy.copied());
    copy.setOnScreen(true);
    scheduler.advance(seconds(1.99));
    EXPECT_TRUE(copy.copied());
    scheduler.advance(seconds(0.01));
    EXPECT_FALSE(copy.copied());
}

} // namespace
} // namespace veluna
