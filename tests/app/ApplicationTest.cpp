#include <QApplication>

#include <gtest/gtest.h>

#include "app/ui/AppearancePalette.h"
#include "app/ui/Interaction.h"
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
        spec.appearance = sim::AppearanceDescription{.dark = false, .reduceMotion = on};
        ApplicationRig rig(std::make_unique<sim::World>(std::move(spec)));
        rig.launch();
        EXPECT_EQ(reduceMotion(), on);
    }
}

} // namespace
} // namespace veluna::test
