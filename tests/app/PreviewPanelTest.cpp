// The preview's windows on the desk of the whole application: a full-screen one covers its
// destination's pane above everything until Escape, a floating one closes with its close button,
// and the title follows the interface language; each ending is one stop without a message.
#include <QApplication>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "support/ApplicationRig.h"

namespace veluna::test {
namespace {

constexpr platform::DisplayID kCorvid = 2, kHalvard = 3;

struct PreviewPanelTest : ::testing::Test {
    PreviewPanelTest() {
        AppLanguage::shared().select("en-US");
        rig.launch();
        rig.application->desk().resize(1100, 720);
        rig.application->desk().show();
    }
    ~PreviewPanelTest() override { AppLanguage::shared().select("en-US"); }
    // Opens the preview and runs until its window shows a frame.
    preview::PreviewPanel* open(PreviewStyle style) {
        rig.application->preview().open(kCorvid, "Corvid QH27", style,
                                        [this](const auto& message) { stops.push_back(message); });
        auto* windows = &rig.application->previewWindows();
        for (int round = 0; round < 1000; ++round) {
            rig.scheduler.runUntilIdle();
            if (windows->current() && !windows->current()->frame().isNull()) return windows->current();
            rig.scheduler.waitForPosted(std::chrono::milliseconds(10));
        }
        return nullptr;
    }

    ApplicationRig rig;
    std::vector<std::optional<std::string>> stops;
};

TEST_F(PreviewPanelTest, AFullScreenPreviewCoversItsDestinationsPaneUntilEscape) {
    auto* panel = open(PreviewStyle::fullScreen(kHalvard));
    ASSERT_TRUE(panel);
    auto& desk = rig.application->desk();
    EXPECT_EQ(desk.screenOf(panel), kHalvard);
    const DeskPane* pane = nullptr;
    for (const auto& p : desk.panes())
        if (p.id == kHalvard) pane = &p;
    ASSERT_TRUE(pane);
    const auto r = desk.scale().place(pane->frame);
    EXPECT_EQ(panel->geometry(), QRectF(r.x, r.y, r.width, r.height).toRect());
    EXPECT_TRUE(panel->fullScreen());
    EXPECT_TRUE(panel->hasFocus());

    QTest::keyClick(panel, Qt::Key_Escape);
    EXPECT_EQ(stops, std::vector<std::optional<std::string>>{std::nullopt});
    EXPECT_FALSE(rig.application->preview().active());
    EXPECT_EQ(rig.application->previewWindows().current(), nullptr);
}

TEST_F(PreviewPanelTest, AFloatingPreviewClosesWithItsButtonAndFollowsTheLanguage) {
    auto* panel = open(PreviewStyle::grayscale());
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->title(), "Grayscale · Corvid QH27");
    AppLanguage::shared().select("zh-Hans");
    EXPECT_EQ(panel->title(), "灰度滤镜 · Corvid QH27");
    // The picture is grey.
    const QRgb pixel = panel->frame().pixel(2, panel->frame().height() - 2);
    EXPECT_TRUE(qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel));

    auto* close = panel->findChild<QToolButton*>("previewClose");
    ASSERT_TRUE(close);
    close->click();
    EXPECT_EQ(stops, std::vector<std::optional<std::string>>{std::nullopt});
    EXPECT_FALSE(rig.application->preview().active());
}

} // namespace
} // namespace veluna::test
