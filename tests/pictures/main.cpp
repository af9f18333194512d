// Pictures of the application's windows: the status item, the console window, the popover and
// the desk, in English, Simplified Chinese and Arabic, written as PNG files to the build folder
// (pictures/) for people to look at. Any Qt warning fails the run.
#include <cstdlib>

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "engine/model/AppLanguage.h"
#include "support/ViewEnvironment.h"

namespace {
QStringList warnings;

void failOnWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // The offscreen platform's own notes about what it cannot do are not faults of ours.
    if (message.startsWith("This plugin does not support")) return;
    if (type != QtDebugMsg && type != QtInfoMsg) warnings << message;
}
} // namespace

namespace veluna::test {
QStringList& pictureWarnings() {
    return warnings;
}
} // namespace veluna::test

int main(int argc, char** argv) {
    auto runtime = veluna::test::prepareViewEnvironment();
    qInstallMessageHandler(failOnWarnings);
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Veluna");
    QApplication::setApplicationName("Veluna");
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
