// The view tests need a QApplication (offscreen), a private runtime folder and Qt's test locations
// for the settings, so that nothing of the user's own is read or written.
#include <cstdlib>

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "engine/model/AppLanguage.h"
#include "support/ViewEnvironment.h"

int main(int argc, char** argv) {
    auto runtime = veluna::test::prepareViewEnvironment();
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Veluna");
    QApplication::setApplicationName("Veluna");
    veluna::AppLanguage::shared().select("en-US");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
