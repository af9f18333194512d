#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include "app/ui/AppearancePalette.h"
#include "app/ui/Interaction.h"
#include "app/ui/updates/CheckUpdatesButton.h"
#include "support/ApplicationRig.h"

namespace veluna::test {
namespace {

QColor windowColor() {
    return QApplication::palette().color(QPalette::Window);
}

// The whole application on the default world: the console's Dark Mode switch changes the system's
// appearance, and the application's palette follows it both ways.
TEST(Application, ThePaletteFollowsTheSystemAppearance) {
    ApplicationRig rig;
    rig.launch();
    ASSERT_FALSE(rig.world->darkAppearance());
    EXPECT_EQ(windowColor(), lightPalette().color(QPalette::Window));

    auto& model = rig.application->console().model();
    model.send(WorkspaceAction{WorkspaceAction::SetSystemColor{SystemColor::appearance, true}});
    rig.settle();
    EXPECT_TRUE(rig.world->darkAppearance());
    EXPECT_EQ(windowColor(), darkPalette().color(QPalette::Window));
    EXPECT_TRUE(model.colors().at(SystemColor::appearance));

    model.send(WorkspaceAction{WorkspaceAction::SetSystemColor{SystemColor::appearance, false}});
    rig.settle();
    EXPECT_EQ(windowColor(), lightPalette().color(QPalette::Window));
}

// Reduce Motion is the system's setting; the application's animations read it from there.
TEST(Application, ReduceMotionComesFromTheSystem) {
    for (bool on : {true, false}) {
        auto spec = sim::defaultWorld();
        spec.appearance = sim::AppearanceSpec{.dark = false, .reduceMotion = on};
        ApplicationRig rig(std::make_unique<sim::World>(std::move(spec)));
        rig.launch();
        EXPECT_EQ(reduceMotion(), on);
    }
}

// "Check for Updates" is available from its three places and they all run the one checker: the
// application menu (its first item, again after a language change), the tools menu and the sidebar.
TEST(Application, EveryUpdateEntryRunsTheOneChecker) {
    ApplicationRig rig;
    rig.launch();
    auto& updates = rig.application->updates();
    EXPECT_EQ(updates.home(), QUrl(ApplicationRig::kWebsite));
    const auto firstItem = [&] {
        auto* bar = rig.application->desk().findChild<QMenuBar*>("mainMenu");
        auto* menu = bar ? bar->findChild<QMenu*>("application") : nullptr;
        return menu && !menu->actions().empty() ? menu->actions().front() : nullptr;
    };
    for (const char* language : {"de", "en-US"}) {
        AppLanguage::shared().select(language);
        rig.settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the replaced menu bar
        QAction* item = firstItem();
        ASSERT_NE(item, nullptr) << language;
        EXPECT_EQ(item->text().toStdString(), L("检查更新")) << language;
    }

    auto& model = rig.application->console().model();
    const WorkspaceMenuEntry::Command* entry = nullptr;
    auto tools = model.tools();
    for (const auto& e : tools)
        if (auto* command = std::get_if<WorkspaceMenuEntry::Command>(&e.value);
            command && command->title == L("检查更新"))
            entry = command;
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->enabled);
    auto* button = rig.application->console().window()->findChild<CheckUpdatesButton*>("checkUpdates");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isEnabled());

    // The tools entry starts a check: the button follows, and the menu item adds nothing while it runs.
    entry->run();
    EXPECT_TRUE(updates.checking());
    EXPECT_FALSE(button->isEnabled());
    firstItem()->trigger();
    EXPECT_TRUE(updates.checking());
}

} // namespace
} // namespace veluna::test
