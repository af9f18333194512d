// The Arrangement and Color & Hardware pages on the whole application and a simulated Mac: what a
// user does on them reaches the world (the arrangement, the main display, mirroring, the display
// panel's HDR and rotation, the monitor's contrast and mute over DDC/CI), and the diagnostics are
// copied only when the pasteboard takes them.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QSlider>

#include <gtest/gtest.h>

#include "app/pages/Diagnostics.h"
#include "app/ui/DisplayWindowController.h"
#include "app/ui/Interaction.h"
#include "app/ui/advanced/AdvancedControls.h"
#include "app/ui/arrangement/ArrangementControls.h"
#include "app/ui/levels/ValueSlider.h"
#include "engine/model/AppLanguage.h"
#include "support/ApplicationRig.h"
#include "support/HdrWorld.h"

namespace veluna::test {
namespace {

constexpr platform::DisplayID kCorvid = 2, kHalvard = 3;
// VCP feature codes, used to read back what the simulated monitor holds.
constexpr std::uint8_t kContrastCode = 0x12, kMuteCode = 0x8D;

// Runs the whole application on one simulated world per test. A derived fixture passes another
// world to the constructor, because the world has to be complete before launch() starts the
// application on it.
struct PagesEndToEnd : ::testing::Test {
    explicit PagesEndToEnd(sim::WorldDescription world = worldWithHDR())
        : rig(std::make_unique<sim::World>(std::move(world))) {
        AppLanguage::shared().select("en-US");
        // Puts the monitor on the rig's own scheduler before launch, so settle() and advance()
        // drive its timing too.
        rig.world->setMonitorClock(&rig.scheduler);
        rig.launch();
        // This setting belongs to no object here and would outlast the fixture, so the destructor
        // switches it off again.
        setReduceMotion(true);
    }
    ~PagesEndToEnd() override {
        setReduceMotion(false);
        // The application goes first, while the world and the scheduler it runs on still exist.
        // Then the world lets go of its pointer to the scheduler, before the rig's members are
        // destroyed.
        rig.application.reset();
        rig.world->setMonitorClock(nullptr);
    }
    DisplaySelection& model() { return rig.application->console().model(); }
    QWidget* window() { return rig.application->console().window(); }
    std::optional<DisplayWindow::Panel> panel(platform::DisplayID id) {
        // Returns a copy of the panel as it is now, so a caller that wants the state after a
        // change has to ask again.
        for (auto p : model().panels())
            if (p.display.id == id) return p;
        return std::nullopt;
    }
    // Shows the page of the display.
    template <class Page> Page* open(platform::DisplayID id, ConsolePage page) {
        // The id must belong to a listed display, since the lookup is dereferenced directly.
        model().setSelectedID(panel(id)->display.uuid);
        model().setPage(page);
        return shown<Page>();
    }
    // The page shown now (the console builds it anew for another display or page). The pages are
    // no QObject classes of their own, so they are found by name.
    template <class Page> Page* shown() {
        const char* name =
            std::is_same_v<Page, ArrangementControls> ? "arrangementControls" : "advancedControls";
        // Page must be one of the two page classes, because every type other than
        // ArrangementControls gets the second name. A page that is not shown comes back as null,
        // which the cast keeps.
        return static_cast<Page*>(window()->findChild<QWidget*>(name));
    }
    void click(QWidget* root, const char* name) {
        auto* button = root->findChild<QAbstractButton*>(name);
        // ASSERT leaves click() alone: the failure is recorded, but the calling test runs on.
        ASSERT_TRUE(button) << name;
        // isVisibleTo(root) asks whether the button would show if `root` did, so the check does
        // not depend on the window being on screen.
        ASSERT_TRUE(button->isEnabled() && button->isVisibleTo(root)) << name;
        button->click();
    }
    void settle() {
        // Delivering a world event can schedule work, and that work can change the world and raise
        // further events. Several rounds let such a chain run on before the rig settles.
        for (int i = 0; i < 5; ++i) {
            rig.world->flushEvents();
            rig.scheduler.runUntilIdle();
        }
        rig.settle();
    }

    ApplicationRig rig;
};

TEST_F(PagesEndToEnd, ApplyPlacesTheDisplayAsPreviewedAndSetAsMainMovesTheMainDisplay) {
    auto* page = open<ArrangementControls>(kHalvard, ConsolePage::arrangement);
    ASSERT_TRUE(page);
    model().setReferences({{panel(kHalvard)->display.uuid, panel(kCorvid)->display.uuid}});
    click(page, "side-below");
    click(page, "align-end");
    click(page, "nudgeBackward");
    ASSERT_TRUE(page->editor().draft());
    // Copied now, because Apply drops the draft it is read from.
    const Rect previewed = page->editor().draft()->frame;
    const auto corvid = rig.world->bounds(kCorvid);
    // Below puts the top at Corvid's y + 1440. Aligning the ends makes the right edges meet at
    // 2560 - 1920 = 640 from Corvid's left edge, and one nudge back takes off 8, which gives the
    // 632 pt in the status text.
    EXPECT_EQ(previewed, (Rect{{corvid.x + 2560 - 1920 - 8, corvid.y + 1440}, {1920, 1080}}));
    EXPECT_EQ(page->view().statusText, "Preview · Horizontal offset 632 pt");
    click(page, "applyPlacement");
    EXPECT_FALSE(page->editor().draft()) << "Apply drops the proposal";
    settle();
    const auto placed = rig.world->bounds(kHalvard);
    EXPECT_EQ((Rect{{placed.x, placed.y}, {placed.width, placed.height}}), previewed);
    // Looked up again after settle(), so the test does not rely on the old widget outliving the
    // change. The other tests here do the same.
    page = shown<ArrangementControls>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->view().status, ArrangementView::Status::current);
    EXPECT_EQ(page->view().statusText, "Current · Horizontal offset 632 pt");

    ASSERT_FALSE(rig.world->isMain(kCorvid));
    click(page, "setMain");
    settle();
    EXPECT_TRUE(rig.world->isMain(kHalvard));
}

sim::WorldDescription mirroring() {
    auto world = sim::defaultWorld();
    // The list is indexed by position, not by id: the display with id 3, kHalvard, is at index 2.
    world.displays[2].mirrorOf = kCorvid;
    return world;
}

struct MirroredPage : PagesEndToEnd {
    MirroredPage() : PagesEndToEnd(mirroring()) {}
};

TEST_F(MirroredPage, StopMirroringEndsTheMirror) {
    ASSERT_EQ(rig.world->mirrorsDisplay(kHalvard), kCorvid);
    auto* page = open<ArrangementControls>(kHalvard, ConsolePage::arrangement);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->view().body, ArrangementView::Body::mirrored);
    click(page, "stopMirroring");
    settle();
    // 0 stands for mirroring no display.
    EXPECT_EQ(rig.world->mirrorsDisplay(kHalvard), 0u);
}

TEST_F(PagesEndToEnd, HDRAndRotationReachTheDisplayPanelAndContrastAndMuteTheMonitor) {
    auto* page = open<AdvancedControls>(kCorvid, ConsolePage::advanced);
    ASSERT_TRUE(page);
    const auto uuid = panel(kCorvid)->display.uuid;
    auto* hdr = page->findChild<QCheckBox*>("hdr");
    ASSERT_TRUE(hdr && hdr->isVisibleTo(page));
    hdr->click();
    settle();
    EXPECT_TRUE(rig.world->displayPanel(kCorvid)->prefersHDR);

    page = shown<AdvancedControls>();
    auto* rotation = page->findChild<QComboBox*>("rotation");
    ASSERT_TRUE(rotation && rotation->isVisibleTo(page));
    // Emits the signal that a user's pick of the second entry would send. The box's own index
    // stays as it was, so what is tested is the handler's effect on the display.
    rotation->activated(1);
    settle();
    EXPECT_EQ(rig.world->displayPanel(kCorvid)->orientation, 90);

    page = shown<AdvancedControls>();
    auto* slider = page->findChild<ValueSlider*>("contrast")->findChild<QSlider*>("slider");
    // A drag as the slider sees it: press, two moves, release. The last position counts, and 400
    // on the slider arrives at the monitor as contrast 40.
    slider->setSliderDown(true);
    slider->setValue(300);
    slider->setValue(400);
    slider->setSliderDown(false);
    settle();
    EXPECT_EQ(rig.world->vcp(uuid, kContrastCode)->current, 40);

    page = shown<AdvancedControls>();
    auto* mute = page->findChild<QCheckBox*>("mute");
    ASSERT_TRUE(mute && mute->isVisibleTo(page));
    EXPECT_FALSE(mute->isChecked());
    mute->click();
    settle();
    EXPECT_EQ(rig.world->vcp(uuid, kMuteCode)->current, 1);
    EXPECT_TRUE(shown<AdvancedControls>()->findChild<QCheckBox*>("mute")->isChecked());
}

// A pasteboard that takes nothing, holding the user's text.
struct RefusingClipboard : Clipboard {
    bool write(const std::string&) override { return false; }
};

TEST_F(PagesEndToEnd, TheDiagnosticsAreCopiedOnlyWhenThePasteboardTakesThem) {
    auto* page = open<AdvancedControls>(kCorvid, ConsolePage::advanced);
    ASSERT_TRUE(page);
    auto* copy = page->findChild<QAbstractButton*>("copyDiagnostics");
    ASSERT_TRUE(copy);
    copy->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), diagnostics(*panel(kCorvid)));
    EXPECT_EQ(copy->text(), "Copied");
    // The "Copied" label is timed by the rig's scheduler, so advancing it brings the old label
    // back without a real wait.
    rig.scheduler.advance(DiagnosticsCopy::kShown);
    EXPECT_EQ(copy->text(), "Copy Diagnostics");

    // A known text goes into the system clipboard first, so a write that went around the refusing
    // pasteboard would show.
    QGuiApplication::clipboard()->setText("the user's own text");
    RefusingClipboard refusing;
    model().setPasteboard({&refusing, &rig.scheduler});
    // The detour over another page makes the console build a new advanced page, one created after
    // the pasteboard was replaced.
    model().setPage(ConsolePage::arrangement);
    page = open<AdvancedControls>(kCorvid, ConsolePage::advanced);
    copy = page->findChild<QAbstractButton*>("copyDiagnostics");
    copy->click();
    EXPECT_EQ(copy->text(), "Copy Diagnostics");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "the user's own text");
}

} // namespace
} // namespace veluna::test
