// The view tests need a QApplication (offscreen), a private runtime folder and Qt's test locations
// for the settings, so that nothing of the user's own is read or written.
#include <cstdlib>

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "engine/model/AppLanguage.h"

int main(int argc, char** argv) {
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ::setenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit().constData(), 1);
    // Test discovery runs this without ctest's environment.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Veluna");
    QApplication::setApplicationName("Veluna");
    veluna::AppLanguage::shared().select("en-US");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
