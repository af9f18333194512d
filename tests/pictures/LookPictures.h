#pragma once
// A picture test run in each look (TEST_P with everyLook()) on the whole application, launched in
// that look: its language begun before the application is made, the system's appearance set before
// the launch (the application takes its palette from it) and the language's environment applied to
// the console window. A failed appearance set stops the test before its body runs.

#include <memory>

#include <QApplication>
#include <QStyle>

#include <gtest/gtest.h>

#include "app/ui/LanguageEnvironment.h"
#include "pictures/Picture.h"
#include "pictures/PictureLooks.h"
#include "support/ApplicationRig.h"

namespace veluna::test {

class LookPictures : public ::testing::TestWithParam<Look> {
protected:
    using MakeWorld = std::unique_ptr<sim::World> (*)();
    explicit LookPictures(MakeWorld world = sim::World::builtin) : rig(world()) {}

    void SetUp() override {
        ASSERT_TRUE(rig.system.appearance->setDarkAppearance(look.dark));
        rig.launch();
        environment.apply(rig.application->console().window());
    }
    void TearDown() override { QApplication::setPalette(QApplication::style()->standardPalette()); }

    const Look look = GetParam();
    const LanguageEnvironment environment = startPicture(look.language);
    ApplicationRig rig;
};

} // namespace veluna::test
