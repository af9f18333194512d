#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/desk/DeskWindow.h"
#include "app/ui/DisplayWindowController.h"
#include "app/ui/InterimPanelBuilder.h"
#include "app/ui/LanguageEnvironment.h"
#include "app/ui/StatusItem.h"
#include "core/ManualScheduler.h"
#include "core/MemoryDefaults.h"
#include "engine/model/AppLanguage.h"
#include "sim/World.h"

namespace veluna::test {
QStringList& pictureWarnings();

namespace {

class Pictures : public ::testing::TestWithParam<const char*> {};

void save(QWidget* widget, const QString& name) {
    QDir folder(VELUNA_BINARY_DIR "/pictures");
    folder.mkpath(".");
    QPixmap picture = widget->grab();
    ASSERT_FALSE(picture.isNull()) << name.toStdString();
    ASSERT_TRUE(picture.save(folder.filePath(name + ".png"))) << name.toStdString();
}

TEST_P(Pictures, EveryWindowRendersWithoutWarnings) {
    const std::string language = GetParam();
    pictureWarnings().clear();
    AppLanguage::shared().select(language);
    auto environment = LanguageEnvironment::current();
    environment.applyToApplication();

    auto world = sim::World::builtin();
    auto connection = world->connect("pictures");
    platform::Platform system = connection->platform();
    ManualScheduler scheduler;
    MemoryDefaults defaults;
    QTemporaryDir folder;
    QSettings settings(folder.filePath("settings.ini"), QSettings::IniFormat);

    DeskWindow desk(system, scheduler);
    desk.resize(1100, 720);
    DisplayWindowController console(
        defaults, settings, scheduler, [](const PhysicalDisplay&, const DisplayAction&) {},
        [](const WorkspaceAction&) {});
    MenuBarDesign design{MenuMark::wave, MenuBarDesign::Detail::size};
    StatusItem status({.design = [&] { return design; },
                       .click = {},
                       .command = {},
                       .addNavigation = [&](QMenu* menu) { console.addNavigation(menu); },
                       .placeItem = [&](QWidget* item) { desk.setStatusItem(item); },
                       .placeMenuBar = [&](QMenuBar* bar) { desk.setMenuBar(bar); }});
    status.createStatusItem();
    status.installMainMenu();
    InterimPanelBuilder panels({system, status, [&] { return &console.model(); }, {}, {}});
    panels.updateControls();
    ASSERT_FALSE(console.model().panels().empty());
    console.model().setSelectedID(console.model().panels().front().display.uuid);
    environment.apply(&desk);
    environment.apply(console.window());
    environment.apply(console.popover());
    auto* compact = console.popover()->findChild<QWidget*>("compact");
    ASSERT_TRUE(compact);
    console.compactHeightReported(compact->sizeHint().height());

    QString prefix = QString::fromStdString(language) + "-";
    save(status.button(), prefix + "status-item");
    save(console.window(), prefix + "console");
    save(console.popover(), prefix + "popover");
    save(&desk, prefix + "desk");
    EXPECT_TRUE(pictureWarnings().isEmpty()) << pictureWarnings().join("\n").toStdString();
    EXPECT_EQ(console.window()->layoutDirection(), environment.direction);
}

INSTANTIATE_TEST_SUITE_P(Languages, Pictures, ::testing::Values("en-US", "zh-Hans", "ar"),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::erase(name, '-');
                             return name;
                         });

} // namespace
} // namespace veluna::test
