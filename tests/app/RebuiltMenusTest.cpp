// Menus filled anew each time they open keep only what the last filling made: a submenu or an
// action group of an earlier opening would stay behind as the menu's child for the rest of the run.
#include <functional>

#include <QMenu>

#include <gtest/gtest.h>

#include "app/PopoverFixture.h"
#include "app/ui/SharedViews.h"
#include "app/ui/console/WorkspaceMenu.h"
#include "app/ui/popover/CompactDashboard.h"
#include "app/ui/popover/CompactModePicker.h"
#include "engine/model/AppLanguage.h"

namespace veluna {
namespace {

class RebuiltMenus : public ::testing::Test, public test::PopoverModel {
protected:
    void SetUp() override { AppLanguage::shared().select("en-US"); }
    void TearDown() override { AppLanguage::shared().select(""); }
};

qsizetype descendants(const QMenu* menu) {
    return menu->findChildren<QObject*>().size();
}
qsizetype submenus(const QMenu* menu) {
    qsizetype n = 0;
    for (QAction* action : menu->actions())
        if (action->menu()) ++n;
    return n;
}

TEST_F(RebuiltMenus, OpeningAgainLeavesTheSameChildren) {
    twoDisplays();
    // 2560 × 1440 also as a HiDPI mode and a virtual size: a submenu of sizes.
    auto panel = model.panels().front();
    panel.nativeModes.push_back(test::mode(2560, 1440, 5120, 2880, 60));
    panel.rungs.push_back(Rung{2560, 1440});
    panel.favorites = {FavoriteMode::native(ModeSignature::from(panel.nativeModes[1]))};
    CompactModePicker picker(model, panel);
    WorkspaceMenu tools(model, false);
    LanguageMenu language;
    CompactDashboard popover(model, [](double) {});
    QMenu* scenes = popover.findChild<QToolButton*>("scenesMenu")->menu();
    auto opening = [](QMenu* menu) { return [menu] { emit menu->aboutToShow(); }; };
    struct Case {
        const char* name;
        QMenu* menu;
        std::function<void()> open;
        bool nested; // the filling makes submenus
    };
    const Case cases[] = {
        {"sizes", picker.sizes()->menu(), opening(picker.sizes()->menu()), true},
        {"rates", picker.rates()->menu(), opening(picker.rates()->menu()), false},
        {"favourites", picker.favorites()->menu(), opening(picker.favorites()->menu()), false},
        {"tools", tools.menu(), opening(tools.menu()), true},
        {"language", language.menu(), [&] { language.refresh(); }, false},
        {"popover's scenes", scenes, opening(scenes), false},
    };
    for (const auto& c : cases) {
        c.open();
        const qsizetype once = descendants(c.menu);
        const qsizetype nested = submenus(c.menu);
        EXPECT_EQ(nested > 0, c.nested) << c.name;
        for (int i = 0; i < 4; ++i)
            c.open();
        EXPECT_EQ(descendants(c.menu), once) << c.name;
        EXPECT_EQ(submenus(c.menu), nested) << c.name;
    }
}

} // namespace
} // namespace veluna
