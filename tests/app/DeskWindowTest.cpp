// The simulated desk: windows on a display's screen inside that display's pane at the desk's scale,
// displays that are turned off as dark panes, and the menu bar of the main display's pane.
#include <QApplication>
#include <QMenuBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/ui/LanguageEnvironment.h"
#include "app/ui/console/ScreenMarker.h"
#include "app/ui/levels/ExternalLevelHUD.h"
#include "engine/model/AppLanguage.h"
#include "sim/WorldFile.h"
#include "support/ApplicationRig.h"

namespace veluna::test {
namespace {

constexpr platform::DisplayID kCorvid = 2, kHalvard = 3;
const std::string kCorvidUUID = "8F2D4C61-0A9B-4E37-B5C8-2D7E1F3A9B02";

QRectF placed(const DeskWindow& desk, const platform::Rect& global) {
    auto r = desk.scale().place(global);
    return {r.x, r.y, r.width, r.height};
}

const DeskPane* paneOf(const DeskWindow& desk, platform::DisplayID id) {
    for (const auto& pane : desk.panes())
        if (pane.id == id) return &pane;
    return nullptr;
}

// Shows the desk off the screen, so that its layouts settle as a user's would.
void showDesk(DeskWindow& desk) {
    desk.setAttribute(Qt::WA_DontShowOnScreen);
    desk.show();
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

struct DeskWindowTest : ::testing::Test {
    ManualScheduler power; // lands power changes; outlives the world
    ApplicationRig rig{
        std::make_unique<sim::World>(sim::defaultWorld(), sim::World::Options{.powerClock = &power})};
    DeskWindow& desk = rig.application->desk();
    DeskWindowTest() {
        desk.resize(1100, 720);
        rig.launch();
    }
    std::optional<platform::Screen> screenOf(platform::DisplayID id) {
        for (const auto& screen : rig.connection->screens())
            if (screen.screenNumber == id) return screen;
        return std::nullopt;
    }
    void turn(platform::DisplayID id, bool on) {
        auto& displays = *rig.system.displays;
        auto c = displays.beginConfiguration().value();
        ASSERT_EQ(rig.system.displayList->configureDisplayEnabled(c, id, on), platform::kErrorSuccess);
        ASSERT_EQ(displays.completeConfiguration(c, platform::ConfigureOption::forSession),
                  platform::kErrorSuccess);
        power.advance(seconds(1));
        rig.settle();
    }
};

TEST_F(DeskWindowTest, WindowsOnAScreenAreDrawnAtTheirScaledFrameInsideTheirPane) {
    auto screen = screenOf(kCorvid);
    ASSERT_TRUE(screen);
    auto& console = rig.application->console();
    DisplayWindow::Panel target;
    for (const auto& panel : console.model().panels())
        if (panel.display.id == kCorvid) target = panel;
    console.model().identify(target, target.identity, "Corvid");
    QWidget* marker = console.marker()->current();
    ASSERT_TRUE(marker);
    auto& hud = rig.application->levelHUD();
    hud.show(LevelKind::brightness, 0.5, "Corvid", kCorvidUUID, *screen);
    showDesk(desk);

    const auto pane = placed(desk, paneOf(desk, kCorvid)->frame);
    const auto& visible = screen->visibleFrame;
    struct Case {
        const char* name;
        QWidget* window;
        platform::Rect frame; // global points, as the window asks for it (the marker's height is its own)
    };
    for (const auto& c : std::vector<Case>{
             {"marker",
              marker,
              {visible.x + visible.width / 2 - ScreenMarker::kWidth / 2, visible.y + ScreenMarker::kTopInset,
               ScreenMarker::kWidth, 0}},
             {"level indicator",
              hud.window(),
              {visible.x + visible.width / 2 - ExternalLevelHUD::kWidth / 2,
               visible.y + visible.height - ExternalLevelHUD::kBottomInset - ExternalLevelHUD::kHeight,
               ExternalLevelHUD::kWidth, ExternalLevelHUD::kHeight}},
         }) {
        ASSERT_EQ(c.window->parentWidget(), &desk) << c.name;
        const QRect shown = c.window->geometry();
        const QRectF expected = placed(desk, c.frame);
        EXPECT_NEAR(shown.x(), expected.x(), 1) << c.name;
        EXPECT_NEAR(shown.y(), expected.y(), 1) << c.name;
        EXPECT_NEAR(shown.width(), expected.width(), 1) << c.name;
        if (c.frame.height > 0) {
            EXPECT_NEAR(shown.height(), expected.height(), 1) << c.name;
        }
        EXPECT_TRUE(pane.adjusted(-1, -1, 1, 1).contains(QRectF(shown)))
            << c.name << " spills out of its pane";
    }
}

TEST_F(DeskWindowTest, ADisplayThatIsOffStaysAsADarkPaneAndComesBack) {
    const DeskPane before = *paneOf(desk, kHalvard);
    turn(kHalvard, false);
    const DeskPane* off = paneOf(desk, kHalvard);
    ASSERT_TRUE(off) << "a display that is off left the desk";
    EXPECT_TRUE(off->off);
    EXPECT_EQ(off->frame, before.frame);
    EXPECT_EQ(off->name, before.name);
    EXPECT_EQ(off->mode, "");
    // A desk that never saw it puts it beside the others, at a size of its own.
    auto panes = deskPanes(rig.system);
    ASSERT_EQ(panes.size(), 3u);
    EXPECT_TRUE(panes.back().off);
    EXPECT_EQ(panes.back().id, kHalvard);
    EXPECT_EQ(panes.back().frame,
              (platform::Rect{paneOf(desk, kCorvid)->frame.x + paneOf(desk, kCorvid)->frame.width, 0,
                              kOffSize.width, kOffSize.height}));
    turn(kHalvard, true);
    ASSERT_TRUE(paneOf(desk, kHalvard));
    EXPECT_FALSE(paneOf(desk, kHalvard)->off);
    EXPECT_EQ(paneOf(desk, kHalvard)->mode, before.mode);
}

// The application menus stay in sight on the main display's menu bar, left to right and right to left.
TEST(DeskMenuBar, ShowsEveryMenuInEveryDirection) {
    for (const char* language : {"en-US", "ar"}) {
        AppLanguage::shared().select(language);
        auto environment = LanguageEnvironment::current();
        environment.applyToApplication();
        ApplicationRig rig;
        auto& desk = rig.application->desk();
        desk.resize(1100, 720);
        rig.launch();
        environment.apply(&desk);
        // Each time the desk is laid out again, as when it is shown again.
        for (int shown = 0; shown < 4; ++shown) {
            desk.hide();
            showDesk(desk);
        }
        auto* bar = desk.menuBarStrip()->findChild<QMenuBar*>();
        ASSERT_TRUE(bar) << language;
        auto* more = bar->findChild<QToolButton*>("qt_menubar_ext_button");
        EXPECT_FALSE(more && more->isVisible()) << language << ": menus hidden behind the overflow button";
        for (QAction* menu : bar->actions())
            EXPECT_TRUE(bar->rect().contains(bar->actionGeometry(menu)))
                << language << " " << menu->text().toStdString();
    }
    AppLanguage::shared().select("en-US");
    LanguageEnvironment::current().applyToApplication();
}

} // namespace
} // namespace veluna::test
