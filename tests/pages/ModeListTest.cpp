#include <gtest/gtest.h>

#include "app/console/DisplayWindow.h"
#include "pages/PageModes.h"

using namespace veluna;

namespace {

using test::mode;

struct Row {
    Rung size;
    std::vector<std::string> modes; // detail of each choice
    bool current;
};

std::vector<Row> rows(const std::vector<ResolutionGroup>& groups) {
    std::vector<Row> out;
    for (const auto& g : groups) {
        Row r{g.id, {}, g.current.has_value()};
        for (const auto& m : g.modes)
            r.modes.push_back(m.detail());
        out.push_back(std::move(r));
    }
    return out;
}

bool operator==(const Row& a, const Row& b) {
    return a.size == b.size && a.modes == b.modes && a.current == b.current;
}

void PrintTo(const Row& r, std::ostream* os) {
    *os << r.size.label() << (r.current ? " (current)" : "") << " [";
    for (const auto& m : r.modes)
        *os << m << "; ";
    *os << "]";
}

const Rung k1920{1920, 1080}, k2560{2560, 1440}, k1200{1920, 1200};

class ModeList : public ::testing::Test {
public:
    DisplayWindow::Panel panel;
    ModeList() {
        panel.nativeModes = {mode(1, 2560, 1440, 2560, 60),  mode(2, 1920, 1080, 3840, 60),
                             mode(3, 1920, 1080, 1920, 60),  mode(4, 1920, 1080, 1920, 59.94),
                             mode(5, 1920, 1080, 3840, 120), mode(6, 1920, 1200, 1920, 60)};
        panel.rungs = {k1920};
        panel.virtualRefreshRate = 60;
        panel.mode = panel.nativeModes[3]; // 1920 x 1080 at 59.94 Hz
    }
};

TEST_F(ModeList, GroupsPutTheCurrentSizeFirstAndOrderModesByScalingThenRate) {
    EXPECT_EQ(rows(panel.resolutionGroups(false, true)),
              (std::vector<Row>{
                  {k1920,
                   {"Native Veluna · 120 Hz", "Native Veluna · 60 Hz", "Virtual Veluna · 60 Hz",
                    "Standard · 60 Hz", "Standard · 59.94 Hz"},
                   true},
                  {k2560, {"Standard · 60 Hz"}, false},
                  {k1200, {"Standard · 60 Hz"}, false},
              }));
    // Fastest per size and scaling: the 59.94 Hz current mode is not listed, so nothing in its
    // group is current, and the group stands for itself at the fastest rate of its best scaling.
    auto groups = panel.resolutionGroups(false, false);
    EXPECT_EQ(rows(groups)[0],
              (Row{k1920, {"Native Veluna · 120 Hz", "Virtual Veluna · 60 Hz", "Standard · 60 Hz"}, true}));
    for (const auto& m : groups[0].modes)
        EXPECT_FALSE(panel.isCurrent(m)) << m.detail();
    EXPECT_EQ(groups[0].preferredRate, 59.94);
    EXPECT_EQ(groups[0].preferred().detail(), "Native Veluna · 120 Hz");
    EXPECT_EQ(groups[1].preferredRate, 59.94); // on every group of the list

    // The group keeps the current rate in its best scaling when it offers it.
    panel.mode = panel.nativeModes[1];
    EXPECT_EQ(panel.resolutionGroups(false, true)[0].preferred().rate, 60);
}

TEST_F(ModeList, TheCurrentModeStandsInItsGroupOnce) {
    // A native current mode replaces its twin of equal signature.
    panel.nativeModes.push_back(mode(7, 1920, 1080, 1920, 59.94));
    auto groups = panel.resolutionGroups(false, true);
    ASSERT_EQ(groups[0].modes.size(), 5u);
    EXPECT_TRUE(panel.isCurrent(groups[0].modes.back()));

    // A virtual current size replaces the list's choice of that rung: no refresh in its action,
    // the display mode's rate as its rate.
    panel.currentRung = k1920;
    panel.mode = mode(9, 1920, 1080, 3840, 59.94);
    groups = panel.resolutionGroups(false, true);
    std::vector<const ModeChoice*> virtuals;
    for (const auto& m : groups[0].modes)
        if (m.id.isVirtual()) virtuals.push_back(&m);
    ASSERT_EQ(virtuals.size(), 1u);
    EXPECT_EQ(virtuals[0]->rate, 59.94);
    EXPECT_FALSE(std::get<DisplayAction::Scaling>(virtuals[0]->action.value).refresh);
    EXPECT_TRUE(panel.isCurrent(*virtuals[0]));
    EXPECT_EQ(panel.renderScale(), "2×");

    // A current mode missing from the list adds a one-mode group, which comes first.
    panel.currentRung.reset();
    panel.mode = mode(10, 1600, 900, 1600, 60);
    EXPECT_EQ(rows(panel.resolutionGroups(false, false))[0], (Row{{1600, 900}, {"Standard · 60 Hz"}, true}));
}

TEST_F(ModeList, Favourites) {
    EXPECT_TRUE(panel.resolutionGroups(true, true).empty()); // none, although a mode is current

    panel.favorites = {FavoriteMode::native(ModeSignature::from(panel.nativeModes[0])),
                       FavoriteMode::virtualSize(k1920)};
    auto groups = panel.resolutionGroups(true, true);
    EXPECT_EQ(rows(groups), (std::vector<Row>{{k2560, {"Standard · 60 Hz"}, false},
                                              {k1920, {"Virtual Veluna · 60 Hz"}, false}}));
    for (const auto& g : groups)
        EXPECT_FALSE(g.preferredRate); // the current mode is no favourite
}

TEST_F(ModeList, VirtualChoicesWithoutARate) {
    panel.virtualRefreshRate = 0;
    panel.mode.reset();
    auto groups = panel.resolutionGroups(false, true);
    const ModeChoice* v = nullptr;
    for (const auto& g : groups)
        for (const auto& m : g.modes)
            if (m.id.isVirtual()) v = &m;
    ASSERT_TRUE(v);
    EXPECT_EQ(v->detail(), "Virtual Veluna · Automatic");
    EXPECT_EQ(v->variantLabel(), "Virtual Veluna · Automatic");
    EXPECT_FALSE(std::get<DisplayAction::Scaling>(v->action.value).refresh);
    EXPECT_FALSE(panel.currentMode());
    EXPECT_EQ(panel.renderScale(), "—");
    for (const auto& g : groups)
        EXPECT_FALSE(g.current);
}

TEST(ModeTexts, RatesScalesAndStatus) {
    const QLocale en("en_US"), de("de_DE");
    struct Case {
        double rate;
        const QLocale& locale;
        std::string text;
    };
    const Case cases[] = {
        {0, en, "Automatic"},
        {-1, en, "Automatic"},
        {60, en, "60 Hz"},
        {59.94, en, "59.94 Hz"},
        {143.856, en, "143.86 Hz"},
        {0.125, en, "0.12 Hz"},
        {1.015, en, "1.02 Hz"},
        {59.94, de, "59,94 Hz"},
        {1000, en, "1,000 Hz"},
        {std::nan(""), en, "Automatic"},
        // A plain decimal at the ends of the range too, from the shortest digits.
        {5e-324, en, "0 Hz"},
        {0.005, en, "0 Hz"},
        {0.0051, en, "0.01 Hz"},
        {1e23, en, "100,000,000,000,000,000,000,000 Hz"},
        {1e64, en,
         "10" +
             [] {
                 std::string groups;
                 for (int i = 0; i < 21; ++i)
                     groups += ",000";
                 return groups;
             }() +
             " Hz"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rateLabel(c.rate, c.locale), c.text) << c.rate;

    EXPECT_EQ(ModeChoice::native(mode(1, 2560, 1440, 3840, 60)).variantLabel(),
              "Native Veluna · 60 Hz · Rendered 3840 × 2160");
    EXPECT_EQ(ModeChoice::scalingFromRaw(1), ModeChoice::Scaling::virtualHiDPI);
    EXPECT_FALSE(ModeChoice::scalingFromRaw(3));

    DisplayWindow::Panel p;
    p.mode = mode(1, 1920, 1080, 1920, 60);
    EXPECT_EQ(p.renderScale(), "1×");
    p.mode = mode(1, 2560, 1440, 3840, 60);
    EXPECT_EQ(p.renderScale(), "1.5×");
    p.main = p.mirrored = true;
    EXPECT_EQ(p.status(), "External · Main display · Mirroring");
    p = {};
    p.builtIn = p.main = true;
    p.connected = false;
    EXPECT_EQ(p.status(), "Built-in · Off · Main display");
    p = {};
    p.isVirtual = true;
    EXPECT_EQ(p.status(), "Virtual");
}

} // namespace
