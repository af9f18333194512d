/*
 * Checks the console's dashboard from its text calculations up to clicks on the assembled widgets,
 * and the marker that points out a display on the desk. Header, rate and proportion tests call
 * plain functions with prepared panels. Widget tests put a ConsoleContent on a DisplaySelection:
 * clicks and choices change the model, applied actions come back through a callback into a list,
 * and new panel data is pushed in with applyIdentities. Expected texts are English, so the
 * language is fixed before such tests and set again after them. Marker tests move a manual
 * scheduler, so no real time passes.
 */
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "app/Panels.h"
#include "app/console/DashboardFacts.h"
#include "app/ui/LanguageEnvironment.h"
#include "app/ui/console/ConsoleContent.h"
#include "app/ui/console/ScreenMarker.h"
#include "app/ui/console/StudioDisplay.h"
#include "core/ManualScheduler.h"
#include "core/MemoryDefaults.h"
#include "engine/model/AppLanguage.h"
#include "support/ApplicationRig.h"

namespace veluna {
namespace {

using test::mode;
using test::panel;

// The selected language belongs to a shared object and outlives a test. TearDown runs even after a
// failed assertion, so a test that switched to Arabic does not leave it selected for the next one.
class English : public ::testing::Test {
protected:
    void SetUp() override { AppLanguage::shared().select("en-US"); }
    void TearDown() override { AppLanguage::shared().select(""); }
};

using HeaderMetricsTest = English;

TEST_F(HeaderMetricsTest, FromThePreviewElseFromTheCurrentMode) {
    auto standard = panel("A", "Studio");
    standard.mode = mode(2560, 1440, 2560, 1440, 60);
    auto hidpi = standard;
    // The first pair is the size the desktop looks like and the second the pixels behind it: 1280
    // × 720 drawn with 2560 × 1440 pixels is a 2x mode.
    hidpi.mode = mode(1280, 720, 2560, 1440, 59.94);
    auto virtualOn = standard;
    virtualOn.currentRung = Rung{1920, 1080};
    auto off = standard;
    off.mode.reset();
    // The refresh rate of 0 here is shown as "Automatic" in the header, unlike the native choice
    // below, which brings the rate of its mode.
    const auto preview = ModeChoice::virtualSize({1280, 720}, 0, std::nullopt);
    const auto nativePreview = ModeChoice::native(mode(1280, 720, 2560, 1440, 60));

    struct Case {
        const char* name;
        DisplayWindow::Panel panel;
        std::optional<ModeChoice> preview;
        std::optional<HeaderMetrics> metrics;
        // Current looks-like width over the previewed width: 2560 / 1280 = 2.0, and 1920 / 1280 =
        // 1.5 when a virtual size is current. It is 1.0 when there is no mode to compare with, and
        // absent without a preview.
        std::optional<double> scale;
    };
    const Case cases[] = {
        {"standard", standard, std::nullopt, HeaderMetrics{"2560 × 1440", "60 Hz", "Standard"}, std::nullopt},
        {"2x current", hidpi, std::nullopt, HeaderMetrics{"1280 × 720", "59.94 Hz", "Veluna"}, std::nullopt},
        {"2x previewed", standard, nativePreview, HeaderMetrics{"1280 × 720", "60 Hz", "Native Veluna"}, 2.0},
        {"virtual current", virtualOn, std::nullopt, HeaderMetrics{"1920 × 1080", "60 Hz", "Virtual Veluna"},
         std::nullopt},
        {"virtual previewed", virtualOn, preview, HeaderMetrics{"1280 × 720", "Automatic", "Virtual Veluna"},
         1.5},
        {"no mode, previewed", off, preview, HeaderMetrics{"1280 × 720", "Automatic", "Virtual Veluna"}, 1.0},
        {"no mode", off, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        auto got = headerMetrics(t.panel, t.preview);
        // A fatal check, because the comparisons below dereference both optionals and may do so
        // only if they agree.
        ASSERT_EQ(got.has_value(), t.metrics.has_value());
        if (got) {
            EXPECT_EQ(got->looksLike, t.metrics->looksLike);
            EXPECT_EQ(got->rate, t.metrics->rate);
            EXPECT_EQ(got->scaling, t.metrics->scaling);
        }
        EXPECT_EQ(previewScale(t.panel, t.preview), t.scale);
    }
}

TEST_F(HeaderMetricsTest, RatesAreInTheSystemsRegionalFormatInEveryInterfaceLanguage) {
    auto p = panel("A", "Studio");
    p.mode = mode(1920, 1080, 1920, 1080, 59.94);
    AppLanguage::shared().select("ar");
    // Taken after the switch to Arabic, so the expected text is what the system locale gives while
    // the interface uses another language.
    const std::string rate = rateLabel(59.94, QLocale::system());
    ASSERT_NE(rate, rateLabel(59.94, QLocale("ar"))); // the interface language's digits differ
    EXPECT_EQ(headerMetrics(p, std::nullopt)->rate, rate);
    auto choice = ModeChoice::native(mode(1280, 720, 2560, 1440, 59.94));
    EXPECT_TRUE(selectionBarTexts(choice, p).detail.ends_with(rate));
}

TEST_F(HeaderMetricsTest, SelectionBarTextsShowTheAreaChangeWithItsOwnSign) {
    auto p = panel("A", "Studio");
    p.mode = mode(1920, 1080, 1920, 1080, 60);
    // The desktop shrinks from 1920 × 1080 = 2,073,600 to 1280 × 720 = 921,600, which is 44% of
    // it, hence -56%.
    auto smaller = selectionBarTexts(ModeChoice::virtualSize({1280, 720}, 60, 60.0), p);
    ASSERT_TRUE(smaller.area);
    EXPECT_EQ(*smaller.area, "Desktop area -56%");
    EXPECT_EQ(smaller.hint, "Virtual scaling will be enabled");
    // 2560 × 1440 = 3,686,400 is 1.78 times the current area, hence +78% with an explicit plus
    // sign.
    auto larger = selectionBarTexts(ModeChoice::native(mode(2560, 1440, 2560, 1440, 60)), p);
    EXPECT_EQ(larger.area, std::optional<std::string>("Desktop area +78%"));
    EXPECT_EQ(larger.hint, "Reverts in 15 seconds unless confirmed");
    // Choosing the current mode changes no area, and the text is then absent rather than "0%".
    EXPECT_FALSE(selectionBarTexts(ModeChoice::native(*p.mode), p).area);
}

TEST(StudioDisplayTest, ProportionsAreClampedAndScaleWithTheWidth) {
    auto spec = [](double aspect, bool laptop = false, std::optional<double> scale = std::nullopt) {
        StudioDisplaySpec s;
        s.aspect = aspect;
        s.laptop = laptop;
        s.previewScale = scale;
        return s;
    };
    // The height follows from the width: 174 / 4 = 43.5. A laptop's screen is narrower, so the
    // case below has 158 / 1.6 = 98.75.
    EXPECT_EQ(spec(4).screenSize(), QSizeF(174, 43.5));
    EXPECT_DOUBLE_EQ(spec(0.2).clampedAspect(), 0.4);
    EXPECT_DOUBLE_EQ(spec(10).clampedAspect(), 4);
    // Every ordered comparison with NaN is false, so a clamp can easily let it through and spoil
    // all sizes derived from it; here it has to end at the upper bound.
    EXPECT_DOUBLE_EQ(spec(std::nan("")).clampedAspect(), 4);
    auto laptop = spec(1.6, true);
    EXPECT_EQ(laptop.screenSize(), QSizeF(158, 98.75));
    auto twice = laptop;
    twice.width = 360;
    EXPECT_EQ(twice.size(), laptop.size() * 2);
    // The sample's scale is held between 0.52 and 1.45, so 0.3 is raised and 2.0 is cut. Without a
    // preview there is no scale at all, which differs from a scale of 1.
    EXPECT_EQ(spec(1.6, false, 0.3).sampleScale(), 0.52);
    EXPECT_EQ(spec(1.6, false, 2.0).sampleScale(), 1.45);
    EXPECT_EQ(spec(1.6).sampleScale(), std::nullopt);
}

class DashboardTest : public English {
protected:
    MemoryDefaults defaults;
    std::vector<std::pair<std::string, DisplayAction>> actions;
    // Its callback appends to actions and it is given defaults, so both are declared above it and
    // are destroyed after it. Each ConsoleContent is local to a test and goes before the model it
    // shows.
    DisplaySelection model{
        defaults,
        [this](const PhysicalDisplay& d, const DisplayAction& a) { actions.emplace_back(d.uuid, a); },
        [](const WorkspaceAction&) {}};

    // Overriding SetUp replaces the base version, so it has to be called explicitly or the
    // language would not be fixed.
    void SetUp() override {
        English::SetUp();
        auto a = panel("A", "Studio", true);
        a.rungs = {Rung{1920, 1080}, Rung{1280, 720}};
        // Applying a virtual size chosen without a rate is expected to send this 60.
        a.virtualRefreshRate = 60;
        model.applyIdentities({a, panel("B", "Side")});
        model.setSelectedID("A");
    }
    // A failed ASSERT returns from this helper only; the calling test carries on, with the failure
    // recorded.
    void click(QWidget* widget) {
        ASSERT_TRUE(widget);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
};

TEST_F(DashboardTest, TheSidebarReachesEveryPageAndDisplay) {
    ConsoleContent content(model);
    content.resize(960, 780);
    // Counting down means that page 0 is reached from page 1, so its click has to change the page
    // too. The selected display must stay the same throughout.
    for (int i = 4; i >= 0; --i) {
        click(content.findChild<QWidget*>(QString("page%1").arg(i)));
        EXPECT_EQ(model.page(), ConsolePage(i));
        EXPECT_EQ(model.selectedID(), "A");
    }
    click(content.findChild<QWidget*>("display-B"));
    EXPECT_EQ(model.selectedID(), "B");
    EXPECT_EQ(model.page(), ConsolePage::display);
    // From the Lighting Scenes page a display leads back to Display Modes; from others the page stays.
    model.setPage(ConsolePage::arrangement);
    click(content.findChild<QWidget*>("display-A"));
    EXPECT_EQ(model.page(), ConsolePage::arrangement);
    model.setPage(ConsolePage::scenes);
    // The content is never shown in this test, so isVisible() would be false for every widget.
    // isVisibleTo() tells whether the row's mark would appear if the content were shown.
    EXPECT_FALSE(
        content.findChild<QWidget*>("display-A")->findChild<QWidget*>("checkmark")->isVisibleTo(&content));
    EXPECT_FALSE(content.findChild<QWidget*>("displayHeader"));
    click(content.findChild<QWidget*>("display-B"));
    EXPECT_EQ(model.page(), ConsolePage::display);
    EXPECT_EQ(model.selectedID(), "B");
}

TEST_F(DashboardTest, SidebarRowsStayInsideTheSidebarInEveryLanguage) {
    ConsoleContent content(model);
    // The console's smallest size, where long translations have the least room.
    content.resize(750, 570);
    content.show();
    auto* lists = content.findChild<QScrollArea*>("sidebarLists");
    ASSERT_TRUE(lists);
    for (std::string_view code : AppLanguage::supported) {
        AppLanguage::shared().select(std::string(code));
        content.refresh();
        // Lets the layout settle after the new texts; positions read earlier could belong to the
        // previous language.
        QApplication::processEvents();
        for (auto* row : lists->widget()->findChildren<QAbstractButton*>()) {
            QRect r(row->mapTo(lists->viewport(), QPoint(0, 0)), row->size());
            // The enclosing rectangle borrows the row's own top and height, so only the left and
            // right edges are tested. Rows scrolled out of view vertically do not fail.
            EXPECT_TRUE(QRect(QPoint(0, r.top()), QSize(lists->viewport()->width(), r.height())).contains(r))
                << code << " " << row->objectName().toStdString() << " ends at " << r.right();
        }
    }
}

TEST_F(DashboardTest, ApplySendsTheChoiceAndCancelDropsIt) {
    ConsoleContent content(model);
    content.resize(960, 780);
    auto* bar = content.findChild<QWidget*>("selectionBar");
    ASSERT_TRUE(bar);
    EXPECT_FALSE(bar->isVisibleTo(&content));
    content.choose(FavoriteMode::virtualSize({1280, 720}));
    EXPECT_TRUE(bar->isVisibleTo(&content));
    EXPECT_EQ(content.findChild<QLabel*>("previewBadge")->isVisibleTo(&content), true);
    click(bar->findChild<QPushButton*>("apply"));
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].first, "A");
    // get_if gives null when the action holds another alternative, so the next line checks the
    // kind of action before its fields are read.
    auto* scaling = std::get_if<DisplayAction::Scaling>(&actions[0].second.value);
    ASSERT_TRUE(scaling);
    EXPECT_EQ(scaling->rung, (Rung{1280, 720}));
    EXPECT_EQ(scaling->refresh, 60.0);

    // Cancelling after an apply clears the choice and sends nothing further: the count of actions
    // stays at 1.
    click(bar->findChild<QPushButton*>("cancel"));
    EXPECT_FALSE(content.selected());
    EXPECT_FALSE(bar->isVisibleTo(&content));
    EXPECT_EQ(actions.size(), 1u);

    // Escape cancels too, after the bar's texts were set again by the publishes since.
    content.show();
    content.activateWindow();
    // Key handling depends on the window being active, and activation is asynchronous, so the test
    // waits for it before sending Escape.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&content));
    content.choose(FavoriteMode::virtualSize({1280, 720}));
    // Applies the same panels again just to cause a publish while a choice is open; the choice
    // must survive it for Escape to have something to cancel.
    model.applyIdentities(model.panels());
    QTest::keyClick(&content, Qt::Key_Escape);
    EXPECT_FALSE(content.selected());
    EXPECT_EQ(actions.size(), 1u);

    // The choice goes with a change of display, or when the display turns busy.
    content.choose(FavoriteMode::virtualSize({1280, 720}));
    model.setSelectedID("B");
    EXPECT_FALSE(content.selected());
    model.setSelectedID("A");
    content.choose(FavoriteMode::virtualSize({1280, 720}));
    // A copy with display A marked pending, pushed in as an update. A is selected again first,
    // since the choice must belong to the display that turns busy.
    auto busy = model.panels();
    busy[0].pending = true;
    model.applyIdentities(busy);
    EXPECT_FALSE(content.selected());
}

// Right to left the header's cells run from the right, and each value stands under its own title:
// aligned to the title's leading edge, whatever the direction of the value's own text.
TEST_F(DashboardTest, EachHeaderValueStandsUnderItsTitleInEitherDirection) {
    auto panels = model.panels();
    panels[0].profile = "Studio Colour";
    model.applyIdentities(panels);
    for (const char* language : {"en-US", "ar"}) {
        AppLanguage::shared().select(language);
        const bool rtl = LanguageEnvironment::current().direction == Qt::RightToLeft;
        ConsoleContent content(model);
        LanguageEnvironment::current().apply(&content);
        content.resize(960, 780);
        // Lets show() run the real layout and make isVisible() true without putting a window on
        // the screen.
        content.setAttribute(Qt::WA_DontShowOnScreen);
        content.show();
        QApplication::processEvents();
        ASSERT_TRUE(content.findChild<QWidget*>("metrics")->isVisible()) << language;
        std::vector<int> titleEdges;
        for (const char* name : {"looksLike", "rate", "scaling"}) {
            auto* value = content.findChild<QLabel*>(name);
            ASSERT_TRUE(value) << name;
            // The title has no name to look it up by, so it is found as the other label in the
            // value's cell.
            QLabel* title = nullptr;
            for (auto* label : value->parentWidget()->findChildren<QLabel*>())
                if (label != value) title = label;
            ASSERT_TRUE(title) << name;
            // The leading edge in the content's coordinates: right when reading right to left,
            // otherwise left. Mapping to the content makes labels in different cells comparable.
            auto edge = [&](QWidget* w) {
                QRect r(w->mapTo(&content, QPoint(0, 0)), w->size());
                return rtl ? r.right() : r.left();
            };
            EXPECT_EQ(edge(value), edge(title)) << language << " " << name;
            titleEdges.push_back(edge(title));
        }
        // The cells follow the reading direction: looks-like size first.
        EXPECT_TRUE(rtl ? std::is_sorted(titleEdges.rbegin(), titleEdges.rend())
                        : std::is_sorted(titleEdges.begin(), titleEdges.end()))
            << language;

        // Names that read left to right in their own text (the display's, its colour profile's)
        // still start at the leading edge: beside the artwork, at the sidebar's edge.
        for (const char* name : {"displayTitle", "profile"}) {
            auto* label = content.findChild<QLabel*>(name);
            ASSERT_TRUE(label && label->isVisible()) << name;
            QImage drawn = label->grab().toImage();
            // Starting values that no column can have: if nothing dark is drawn, last stays -1 and
            // the check after the loop fails instead of measuring an empty image.
            int first = drawn.width(), last = -1;
            // Scans column by column and leaves a column at its first dark pixel, so first and
            // last become the outermost columns with text in them. Label geometry alone would not
            // show where the text is drawn inside it.
            for (int x = 0; x < drawn.width(); ++x)
                for (int y = 0; y < drawn.height(); ++y)
                    if (qGray(drawn.pixel(x, y)) < 160) {
                        first = std::min(first, x);
                        last = x;
                        break;
                    }
            ASSERT_GE(last, 0) << language << " " << name;
            // The grabbed image is in device pixels, so gaps are divided by this to get logical
            // ones. With a ratio of 2, an image 200 wide and last = 195, the right gap is (200 - 1
            // - 195) / 2 = 2, within the limit of 4.
            const double ratio = drawn.width() / double(label->width());
            EXPECT_LE(rtl ? (drawn.width() - 1 - last) / ratio : first / ratio, 4.0)
                << language << " " << name;
        }
    }
}

TEST_F(DashboardTest, NoDisplaysAndADisplayThatIsOff) {
    ConsoleContent content(model);
    // Replaces both displays of the fixture with a single one that is disconnected and has no
    // mode.
    auto off = panel("A", "Studio");
    off.connected = false;
    off.mode.reset();
    off.canTogglePower = true;
    model.applyIdentities({off});
    auto* view = content.findChild<QWidget*>("displayOff");
    ASSERT_TRUE(view);
    EXPECT_FALSE(content.findChild<QWidget*>("metrics")->isVisibleTo(&content));
    EXPECT_FALSE(content.findChild<QWidget*>("renderingFacts")->isVisibleTo(&content));
    model.applyIdentities({});
    EXPECT_TRUE(content.findChild<QWidget*>("noDisplays")->isVisibleTo(&content));
    // With no displays the header is not merely hidden but absent from the widget tree, unlike the
    // metrics above, which still exist while their display is off.
    EXPECT_FALSE(content.findChild<QWidget*>("displayHeader"));
}

TEST(ScreenMarkerTest, TheMarkerAppearsOnTheDisplaysPaneForTwoSeconds) {
    test::ApplicationRig rig;
    auto& desk = rig.application->desk();
    desk.resize(1100, 720);
    rig.launch();
    auto& console = rig.application->console();
    auto panels = console.model().panels();
    ASSERT_GE(panels.size(), 2u);
    // The second display is used, so a marker placed on the first by default would be caught. The
    // reference points into the local copy of the panels, which lives to the end of the test.
    const auto& target = panels[1];
    ASSERT_TRUE(console.model().canIdentify(target));
    console.model().identify(target, target.identity, "Fallback");
    auto* marker = console.marker()->current();
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->parentWidget(), &desk);
    QPointF centre = QRectF(marker->geometry()).center();
    // Pane frames are in desktop coordinates, so each is scaled to the desk widget before the
    // test. The centre must lie in the target's pane and in no other.
    for (const auto& pane : desk.panes()) {
        auto r = desk.scale().place(pane.frame);
        bool inside = QRectF(r.x, r.y, r.width, r.height).contains(centre);
        EXPECT_EQ(inside, pane.id == target.display.id) << pane.name;
    }
    rig.scheduler.advance(seconds(3));
    EXPECT_FALSE(console.marker()->current());
}

// Records what the screen host is asked to do.
class RecordingHost : public ScreenHost {
public:
    // Windows are kept in call order as plain pointers, without ownership, to be compared by
    // address; a closed one may no longer exist.
    std::vector<QWidget*> shown, closed;
    void show(QWidget* window, platform::DisplayID, const platform::Rect&) override {
        shown.push_back(window);
    }
    void move(QWidget*, const platform::Rect&) override {}
    void raise(QWidget*) override {}
    void close(QWidget* window) override { closed.push_back(window); }
};

TEST(ScreenMarkerTest, ANewerMarkerReplacesTheOldOneAndGetsItsFullTwoSeconds) {
    ManualScheduler scheduler;
    RecordingHost host;
    ScreenMarker marker(host, scheduler);
    platform::Screen screen{.screenNumber = 1,
                            .frame = {0, 0, 1920, 1080},
                            .visibleFrame = {0, 25, 1920, 1055},
                            .localizedName = "Studio"};
    marker.show(screen, DisplayIdentity{}, "First");
    QWidget* first = marker.current();
    ASSERT_TRUE(first);
    scheduler.advance(seconds(1));
    marker.show(screen, DisplayIdentity{"Second", DisplayArt::silk, false}, "Fallback");
    // Showing the second marker must close the first at once, so there are never two to be seen.
    ASSERT_EQ(host.closed.size(), 1u);
    EXPECT_EQ(host.closed[0], first);
    ASSERT_TRUE(marker.current());
    // The identity's own name wins over the fallback text passed with it.
    EXPECT_EQ(marker.current()->findChild<QLabel*>("markerName")->text().contains("Second"), true);
    // The clock is now at 2.5 s. The first marker's two seconds ended at 2 s, while the second,
    // shown at 1 s, lasts until 3 s. A timer left over from the first would already have hidden
    // it.
    scheduler.advance(seconds(1.5));
    EXPECT_TRUE(marker.current()) << "the first marker's timer hid the second";
    scheduler.advance(seconds(0.5));
    EXPECT_FALSE(marker.current());
}

} // namespace
} // namespace veluna
