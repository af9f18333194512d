/*
 * Checks when the level indicator appears, where it is placed, what it holds and what it logs. A
 * recording host takes the place of the desk and keeps the last screen and frame, and a manual
 * scheduler moves time only when told, so the hiding delay can be tested to the hundredth of a
 * second. Showing sets the content and starts the delay; a confirmation only corrects content that
 * is still showing.
 */
#include <QLocale>
#include <QLoggingCategory>

#include <gtest/gtest.h>

#include "app/ui/LanguageEnvironment.h"
#include "app/ui/levels/ExternalLevelHUD.h"
#include "core/ManualScheduler.h"
#include "engine/model/AppLanguage.h"

namespace veluna::test {
namespace {

// Where the indicator's window is, as the desk would show it.
struct RecordingHost final : ScreenHost {
    // Empty while the indicator is closed; the frame keeps its last value even then.
    std::optional<platform::DisplayID> screen;
    platform::Rect frame;
    int shows = 0;
    void show(QWidget*, platform::DisplayID s, const platform::Rect& f) override {
        screen = s;
        frame = f;
        ++shows;
    }
    void move(QWidget*, const platform::Rect& f) override { frame = f; }
    void raise(QWidget*) override {}
    void close(QWidget*) override { screen.reset(); }
    // Zero is the answer while nothing is shown, so the tests use other ids for their screens.
    platform::DisplayID screenOf(const QWidget*) const override { return screen.value_or(0); }
};

// The second rectangle leaves out a strip of 25 at the top; the indicator is placed by this one,
// not by the full frame.
platform::Screen screenAt(platform::DisplayID id, double x) {
    return {id, {x, 0, 1920, 1080}, {x, 25, 1920, 1055}, "Screen"};
}

// The indicator is built on the scheduler and host, so both are declared before it and outlive it.
struct LevelIndicatorTest : ::testing::Test {
    ManualScheduler scheduler;
    RecordingHost host;
    ExternalLevelHUD hud{host, scheduler};
};

TEST_F(LevelIndicatorTest, ShownNearTheBottomAndHidden1point4SecondsAfterTheLastChange) {
    hud.show(LevelKind::brightness, 0.4, "Corvid", "C", screenAt(2, 1920));
    EXPECT_EQ(host.screen, 2u);
    // Centred and 38 above the bottom: x is 1920 + 960 less half of 268, which is 2746, and y is
    // 1080 - 38 - 82, which is 960.
    EXPECT_EQ(host.frame, (platform::Rect{1920 + 960 - 134, 25 + 1055 - 38 - 82, 268, 82}));
    scheduler.advance(seconds(1.0));
    hud.show(LevelKind::brightness, 0.5, "Corvid", "C", screenAt(2, 1920)); // restarts the delay
    // Now 2.39 s after the first show but 1.39 s after the second: only a restarted delay still
    // has it visible, and the next 0.01 s ends it.
    scheduler.advance(seconds(1.39));
    EXPECT_EQ(host.screen, 2u);
    EXPECT_EQ(hud.key(), "C");
    scheduler.advance(seconds(0.01));
    EXPECT_FALSE(host.screen);
    EXPECT_FALSE(hud.key());
    EXPECT_FALSE(hud.content());
    // A confirmation after the hide finds nothing to correct.
    hud.confirm(LevelKind::brightness, 0.5, "C");
    EXPECT_FALSE(hud.content());
}

TEST_F(LevelIndicatorTest, ValuesAreClampedAndOnlyTheShowingDisplayAndKindAreConfirmed) {
    hud.show(LevelKind::brightness, 1.3, "Corvid", "C", screenAt(2, 0));
    EXPECT_EQ(hud.content()->value, 1.0);
    hud.show(LevelKind::brightness, -0.2, "Corvid", "C", screenAt(2, 0));
    EXPECT_EQ(hud.content()->value, 0.0);
    // NaN compares false with both limits, so an ordinary clamp would let it through; it has to
    // come out as 0.
    hud.show(LevelKind::brightness, std::nan(""), "Corvid", "C", screenAt(2, 0));
    EXPECT_EQ(hud.content()->value, 0.0);
    // The second display's change moves the indicator; a late word from the first is ignored.
    hud.show(LevelKind::brightness, 0.6, "Halvard", "H", screenAt(3, 1920));
    EXPECT_EQ(host.screen, 3u);
    // One confirmation has the wrong display and the other the wrong kind, so both must leave 0.6
    // alone.
    hud.confirm(LevelKind::brightness, 0.1, "C");
    hud.confirm(LevelKind::volume, 0.1, "H");
    EXPECT_EQ(hud.content(), (LevelIndicatorContent{"Halvard", LevelKind::brightness, 0.6}));
    hud.confirm(LevelKind::brightness, 0.58, "H");
    EXPECT_EQ(hud.content()->value, 0.58);
}

TEST_F(LevelIndicatorTest, EachAppearanceWritesWhereItWasAskedForAndWhereItLanded) {
    // Qt takes a plain function pointer as handler, so the lambda cannot capture and reaches the
    // list through this static pointer.
    static std::vector<std::string>* lines = nullptr;
    std::vector<std::string> captured;
    lines = &captured;
    QLoggingCategory::setFilterRules("local.veluna.level-hud.debug=true");
    auto previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& m) {
            if (type == QtDebugMsg && std::string_view(context.category) == "local.veluna.level-hud")
                lines->push_back(m.toStdString());
        });
    hud.show(LevelKind::brightness, 0.4, "Corvid", "C", screenAt(2, 0));
    hud.show(LevelKind::brightness, 0.5, "Corvid", "C", screenAt(2, 0)); // already visible
    hud.hide();
    hud.show(LevelKind::volume, 0.5, "Halvard", "H", screenAt(3, 1920));
    // The old handler goes back before the pointer is cleared, as a message in between would be
    // written through null.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules({});
    lines = nullptr;
    // Three shows give two lines: the second finds the indicator visible and writes nothing, and
    // the hide makes the third an appearance again.
    EXPECT_EQ(captured, (std::vector<std::string>{"level indicator visible=0, target=2, actual=2",
                                                  "level indicator visible=0, target=3, actual=3"}));
}

TEST_F(LevelIndicatorTest, TextsFollowTheInterfaceLanguage) {
    AppLanguage::shared().select("ar");
    // The content holds a kind and a number, no text, so the same object answers in whichever
    // language is selected when it is asked.
    LevelIndicatorContent content{"Corvid", LevelKind::volume, 0.5};
    EXPECT_EQ(content.kindName(), "مستوى الصوت");
    EXPECT_EQ(content.percentText(LanguageEnvironment::current().locale), "\u0665\u0660\u066A\u061C");
    AppLanguage::shared().select("de");
    EXPECT_EQ(content.percentText(LanguageEnvironment::current().locale), "50\u00A0%");
    AppLanguage::shared().select("en-US");
    EXPECT_EQ(content.kindName(), "Volume");
    EXPECT_EQ(content.percentText(LanguageEnvironment::current().locale), "50%");
}

} // namespace
} // namespace veluna::test
