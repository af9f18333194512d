// The popover on the application's own default world: every display has a tile, and a size chosen
// in the selected display's menu changes the display and waits for Keep.
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "app/ui/DisplayWindowController.h"
#include "app/ui/popover/CompactDashboard.h"
#include "app/ui/popover/CompactModePicker.h"
#include "support/ApplicationRig.h"

namespace veluna {
namespace {

// The first enabled entry for a native mode, submenus included.
QAction* nativeEntry(QMenu* menu) {
    for (QAction* action : menu->actions()) {
        if (action->menu()) {
            if (QAction* found = nativeEntry(action->menu())) return found;
            continue;
        }
        if (action->isEnabled() && !action->text().contains("Virtual") && !action->isSeparator())
            return action;
    }
    return nullptr;
}

TEST(PopoverWorld, EveryDisplayHasATileAndAChosenSizeIsKeptFromTheBar) {
    test::ApplicationRig rig;
    rig.launch();
    auto& console = rig.application->console();
    auto& model = console.model();
    auto* dashboard = static_cast<CompactDashboard*>(console.popover()->findChild<QWidget*>("compact"));
    ASSERT_TRUE(dashboard);
    ASSERT_GE(model.panels().size(), 2u);
    for (const auto& panel : model.panels())
        EXPECT_TRUE(dashboard->tileButton(panel.display.uuid)) << panel.name;

    // An external display with more than one size.
    std::string uuid;
    for (const auto& panel : model.panels())
        if (!panel.builtIn && panel.connected && panel.nativeModes.size() > 1) uuid = panel.display.uuid;
    ASSERT_FALSE(uuid.empty());
    QTest::mouseClick(dashboard->tileButton(uuid), Qt::LeftButton);
    ASSERT_TRUE(dashboard->tileExpanded(uuid));
    auto before = model.selected()->mode;

    auto* picker = dashboard->findChild<QWidget*>(QString::fromStdString("tile-" + uuid))
                       ->findChild<CompactModePicker*>("compactModePicker");
    ASSERT_TRUE(picker);
    picker->sizes()->rebuild();
    QAction* entry = nativeEntry(picker->sizes()->menu());
    ASSERT_TRUE(entry);
    entry->trigger();
    rig.settle();
    ASSERT_TRUE(model.confirmation());
    auto* keep = dashboard->findChild<QPushButton*>("keep");
    ASSERT_TRUE(keep && !keep->isHidden());
    keep->click();
    rig.settle();
    EXPECT_FALSE(model.confirmation());
    EXPECT_NE(model.selected()->mode, before);
}

} // namespace
} // namespace veluna
