// The Color & Hardware page's texts and rows from a display's snapshot: one golden diagnostics
// text with a table of variations, the DDC/CI summary, and which rows each display shows.
#include "app/pages/Diagnostics.h"
#include "app/pages/AdvancedCards.h"

#include <functional>

#include <gtest/gtest.h>

#include "app/Panels.h"
#include "engine/model/AppLanguage.h"

namespace veluna {
namespace {

// An external monitor with brightness, contrast and volume readings, a mode and a profile.
DisplayWindow::Panel monitor() {
    auto p = test::panel("M", "Corvid QH27");
    // The mode's numbers are the interface size, the rendered size and the rate. Both sizes are
    // equal here, which gives 1× and Standard; 1280 × 720 rendered at 2560 × 1440 gives 2× in a
    // case below.
    p.mode = test::mode(2560, 1440, 2560, 1440, 60);
    p.brightness = 0.5;
    // Each reading is a value and its maximum, so contrast 50 of 100 becomes 0.5 on its card.
    // Volume stands before contrast here while the expected texts name contrast first, so the
    // summary's order is not that of this list.
    p.hardware = {{MonitorControl::brightness, {50, 100}},
                  {MonitorControl::volume, {30, 100}},
                  {MonitorControl::contrast, {50, 100}}};
    // The same words as the monitor's name. The built-in case tells the two apart: its heading
    // becomes "Built-in Display" while the profile line stays.
    p.profile = "Corvid QH27";
    p.applicationVersion = "0.1.0";
    p.systemVersion = "Version 15.3 (Build 24D60)";
    return p;
}

// The text is compared byte for byte: lines are joined by a newline with none after the last, and
// the DDC/CI line has a full-width colon with no space after it. Tidying that colon to match the
// others would fail the tests.
const char* const kGolden = "Veluna 0.1.0\n"
                            "Version 15.3 (Build 24D60)\n"
                            "Corvid QH27 · External\n"
                            "Interface: 2560 × 1440 · 60 Hz\n"
                            "Rendered: 2560 × 1440 · 1× · Standard\n"
                            "Profile: Corvid QH27\n"
                            "Brightness: Hardware\n"
                            "DDC/CI：Brightness, Contrast, and Volume";

// The expected texts are English and the language is one setting shared by the process, so it is
// selected before each test, whatever an earlier one left.
class DiagnosticsTest : public ::testing::Test {
protected:
    void SetUp() override { AppLanguage::shared().select("en-US"); }
};

TEST_F(DiagnosticsTest, TheGoldenTextAndItsVariations) {
    EXPECT_EQ(diagnostics(monitor()), kGolden);

    // A case gives the whole expected text, not just the line it is about, so a change that also
    // disturbs another line is caught.
    struct Case {
        const char* what;
        std::function<void(DisplayWindow::Panel&)> change;
        const char* text;
    };
    // What is missing shows in two ways. Without a mode or a profile their lines disappear, but a
    // missing version keeps its line with a dash. Built-in and virtual displays get no DDC/CI line
    // even though the readings are still in the panel.
    const Case cases[] = {
        {"built in", [](auto& p) { p.builtIn = true; },
         "Veluna 0.1.0\nVersion 15.3 (Build 24D60)\nBuilt-in Display · Built-in\nInterface: 2560 × 1440 · 60 "
         "Hz\n"
         "Rendered: 2560 × 1440 · 1× · Standard\nProfile: Corvid QH27\nBrightness: Hardware"},
        {"virtual", [](auto& p) { p.isVirtual = true; },
         "Veluna 0.1.0\nVersion 15.3 (Build 24D60)\nCorvid QH27 · Virtual\nInterface: 2560 × 1440 · 60 Hz\n"
         "Rendered: 2560 × 1440 · 1× · Standard\nProfile: Corvid QH27\nBrightness: Hardware"},
        {"no mode, no profile", [](auto& p) { p.mode.reset(), p.profile.reset(); },
         "Veluna 0.1.0\nVersion 15.3 (Build 24D60)\nCorvid QH27 · External\nBrightness: Hardware\n"
         "DDC/CI：Brightness, Contrast, and Volume"},
        {"native Veluna", [](auto& p) { p.mode = test::mode(1280, 720, 2560, 1440, 59.94); },
         "Veluna 0.1.0\nVersion 15.3 (Build 24D60)\nCorvid QH27 · External\nInterface: 1280 × 720 · 59.94 "
         "Hz\n"
         "Rendered: 2560 × 1440 · 2× · Veluna\nProfile: Corvid QH27\nBrightness: Hardware\n"
         "DDC/CI：Brightness, Contrast, and Volume"},
        {"virtual Veluna",
         [](auto& p) {
             // The rung is what makes the label "Virtual Veluna": the case before has the same
             // sizes without a rung and reads "Veluna".
             p.mode = test::mode(1280, 720, 2560, 1440, 60), p.currentRung = Rung{1280, 720};
         },
         "Veluna 0.1.0\nVersion 15.3 (Build 24D60)\nCorvid QH27 · External\nInterface: 1280 × 720 · 60 Hz\n"
         "Rendered: 2560 × 1440 · 2× · Virtual Veluna\nProfile: Corvid QH27\nBrightness: Hardware\n"
         "DDC/CI：Brightness, Contrast, and Volume"},
        {"no version, main", [](auto& p) { p.applicationVersion.reset(), p.main = true; },
         "Veluna —\nVersion 15.3 (Build 24D60)\nCorvid QH27 · External · Main display\n"
         "Interface: 2560 × 1440 · 60 Hz\nRendered: 2560 × 1440 · 1× · Standard\nProfile: Corvid QH27\n"
         "Brightness: Hardware\nDDC/CI：Brightness, Contrast, and Volume"},
        {"probing", [](auto& p) { p.brightness.reset(), p.hardware.clear(), p.probingHardware = true; },
         "Veluna 0.1.0\nVersion 15.3 (Build 24D60)\nCorvid QH27 · External\nInterface: 2560 × 1440 · 60 Hz\n"
         "Rendered: 2560 × 1440 · 1× · Standard\nProfile: Corvid QH27\nBrightness: Detecting\n"
         "DDC/CI：Detecting"},
        {"nothing answered", [](auto& p) { p.brightness.reset(), p.hardware.clear(), p.profile.reset(); },
         "Veluna 0.1.0\nVersion 15.3 (Build 24D60)\nCorvid QH27 · External\nInterface: 2560 × 1440 · 60 Hz\n"
         "Rendered: 2560 × 1440 · 1× · Standard\nBrightness: Unavailable\nDDC/CI：No controls detected"},
        {"a nickname with markup", [](auto& p) { p.identity.nickname = "<b>Left</b>"; },
         "Veluna 0.1.0\nVersion 15.3 (Build 24D60)\n<b>Left</b> · External\nInterface: 2560 × 1440 · 60 Hz\n"
         "Rendered: 2560 × 1440 · 1× · Standard\nProfile: Corvid QH27\nBrightness: Hardware\n"
         "DDC/CI：Brightness, Contrast, and Volume"},
    };
    for (const auto& c : cases) {
        // A new panel for each case, so one case's change does not carry over to the next.
        auto p = monitor();
        c.change(p);
        EXPECT_EQ(diagnostics(p), c.text) << c.what;
    }
}

TEST_F(DiagnosticsTest, TheDDCSummaryListsEveryReadingInTheInterfaceLanguagesListForm) {
    auto p = monitor();
    p.hardware[MonitorControl::mute] = {0, 2}; // a value the page does not show still counts
    // Colour is added before input, yet the summary names the input first: the order belongs to
    // the summary. The input's maximum of 0 does not matter either, as a reading counts by being
    // there.
    p.hardware[MonitorControl::color] = {5, 11};
    p.hardware[MonitorControl::input] = {15, 0};
    EXPECT_EQ(ddcSummary(p), "Brightness, Contrast, Volume, Mute, Input status, and Color preset status");
    // A single reading is named alone, with no comma or conjunction.
    p.hardware = {{MonitorControl::volume, {1, 100}}};
    EXPECT_EQ(ddcSummary(p), "Volume");
    p.hardware = {{MonitorControl::brightness, {1, 100}},
                  {MonitorControl::contrast, {1, 100}},
                  {MonitorControl::volume, {1, 100}}};
    // The Chinese list has its own separator and no comma before the last "和", so the list form
    // has to come from the language and not from joining translated names with English
    // punctuation.
    AppLanguage::shared().select("zh-Hans");
    EXPECT_EQ(ddcSummary(p), "亮度、对比度和音量");
    // The selection outlives this test, so it is put back. The checks above are EXPECT and not
    // ASSERT, so a failed one still reaches this line.
    AppLanguage::shared().select("en-US");
}

TEST_F(DiagnosticsTest, EachRowShowsOnlyForWhatTheDisplayOffers) {
    // The second argument is about the preview and not the display; it stays false until the
    // stopPreview check at the end.
    auto cards = AdvancedCards::of(monitor(), false);
    EXPECT_TRUE(cards.usable);
    EXPECT_EQ(cards.contrast, 0.5);
    EXPECT_FALSE(cards.muted);
    EXPECT_FALSE(cards.hdr);
    EXPECT_FALSE(cards.rotation);
    EXPECT_EQ(cards.profile, "Corvid QH27");
    EXPECT_TRUE(cards.profileMenu);
    EXPECT_EQ(cards.brightnessControl, "Hardware");
    EXPECT_EQ(cards.ddc, "Brightness, Contrast, and Volume");
    // This has to be an ASSERT: the next line dereferences the metrics, which is undefined when
    // they are empty.
    ASSERT_TRUE(cards.metrics);
    EXPECT_EQ(*cards.metrics, (AdvancedCards::Metrics{"2560 × 1440", "2560 × 1440", "1×"}));
    EXPECT_EQ(cards.diagnostics, kGolden);

    // Here a case checks only the rows it is about, through a predicate. A failure prints just the
    // case's name, so the name has to say what was expected.
    struct Case {
        const char* what;
        std::function<void(DisplayWindow::Panel&)> change;
        std::function<bool(const AdvancedCards&)> holds;
    };
    // Edge values: contrast {50, 0} has no maximum to divide by and gives no row, while {120, 100}
    // would be 1.2 and is held at 1.0. A mute reading of 1 is muted and 2 is not; 3 does not count
    // as muted, but the DDC/CI summary still names Mute.
    const Case cases[] = {
        {"HDR and rotation", [](auto& p) { p.hdr = false, p.rotation = 90; },
         [](const auto& c) { return c.hdr == false && c.rotation == 90; }},
        {"muted",
         [](auto& p) {
             p.hardware[MonitorControl::mute] = {1, 2};
         },
         [](const auto& c) { return c.muted == true; }},
        {"not muted",
         [](auto& p) {
             p.hardware[MonitorControl::mute] = {2, 2};
         },
         [](const auto& c) { return c.muted == false; }},
        {"a mute value of 3",
         [](auto& p) {
             p.hardware[MonitorControl::mute] = {3, 3};
         },
         [](const auto& c) { return !c.muted && c.ddc->find("Mute") != std::string::npos; }},
        {"contrast without a maximum",
         [](auto& p) {
             p.hardware[MonitorControl::contrast] = {50, 0};
         },
         [](const auto& c) { return !c.contrast; }},
        {"contrast above its maximum",
         [](auto& p) {
             p.hardware[MonitorControl::contrast] = {120, 100};
         },
         [](const auto& c) { return c.contrast == 1.0; }},
        {"no profile", [](auto& p) { p.profile.reset(); }, [](const auto& c) { return !c.profile; }},
        {"mirrored",
         [](auto& p) {
             // The reference is there so that the empty full-screen list can only come from
             // mirroring; the next case has a like reference without mirroring and gets one entry.
             p.mirrored = true, p.references = {{5, "R", "Other", {}, false}};
         },
         [](const auto& c) { return !c.profileMenu && c.fullScreen.empty(); }},
        {"references",
         [](auto& p) {
             p.references = {{5, "R", "Other & Co", {}, false}};
         },
         [](const auto& c) { return c.fullScreen.size() == 1 && !c.remove; }},
        {"virtual", [](auto& p) { p.isVirtual = true; }, [](const auto& c) { return c.remove && !c.ddc; }},
        {"built in", [](auto& p) { p.builtIn = true; }, [](const auto& c) { return !c.ddc; }},
        {"busy", [](auto& p) { p.pending = true; }, [](const auto& c) { return !c.usable; }},
        {"no mode", [](auto& p) { p.mode.reset(); }, [](const auto& c) { return !c.metrics; }},
    };
    for (const auto& c : cases) {
        auto p = monitor();
        c.change(p);
        EXPECT_TRUE(c.holds(AdvancedCards::of(p, false))) << c.what;
    }
    EXPECT_TRUE(AdvancedCards::of(monitor(), true).stopPreview);
    // The action writes the same values the mute reading is read by: 1 to mute, 2 to unmute.
    // std::get throws if the action is of another kind, which also fails the test.
    const auto mute = std::get<DisplayAction::Monitor>(AdvancedCards::muteAction(true).value);
    EXPECT_EQ(mute.control, MonitorControl::mute);
    EXPECT_EQ(mute.value, 1);
    EXPECT_EQ(std::get<DisplayAction::Monitor>(AdvancedCards::muteAction(false).value).value, 2);
}

} // namespace
} // namespace veluna
