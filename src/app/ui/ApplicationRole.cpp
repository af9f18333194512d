#include "app/ui/ApplicationRole.h"

#include <cstdio>
#include <filesystem>

#include <QApplication>
#include <QSettings>
#include <QStyle>
#include <QStyleFactory>

#include "app/ui/Application.h"
#include "app/ui/DesktopWorkspace.h"
#include "app/ui/LanguageEnvironment.h"
#include "app/ui/SingleInstance.h"
#include "core/QtScheduler.h"
#include "core/SettingsDefaults.h"
#include "engine/virtual/VirtualDisplayLauncher.h"
#include "sim/Client.h"
#include "sim/SimulatedRuntime.h"
#include "sim/Socket.h"

namespace veluna {

QPalette darkPalette() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x2B, 0x2B, 0x2E));
    p.setColor(QPalette::WindowText, QColor(0xEC, 0xEC, 0xEE));
    p.setColor(QPalette::Base, QColor(0x1F, 0x1F, 0x22));
    p.setColor(QPalette::AlternateBase, QColor(0x36, 0x36, 0x3A));
    p.setColor(QPalette::Text, QColor(0xEC, 0xEC, 0xEE));
    p.setColor(QPalette::PlaceholderText, QColor(0x9A, 0x9A, 0xA0));
    p.setColor(QPalette::Button, QColor(0x3A, 0x3A, 0x3E));
    p.setColor(QPalette::ButtonText, QColor(0xEC, 0xEC, 0xEE));
    p.setColor(QPalette::Highlight, QColor(0x3D, 0x7B, 0xF5));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Mid, QColor(0x55, 0x55, 0x5A));
    p.setColor(QPalette::ToolTipBase, QColor(0x3A, 0x3A, 0x3E));
    p.setColor(QPalette::ToolTipText, QColor(0xEC, 0xEC, 0xEE));
    return p;
}

namespace {

// The desk's menu bar follows the world's appearance like the rest of the application.
void applyAppearance(const platform::Platform& system) {
    bool dark = system.appearance && system.appearance->darkAppearance();
    QApplication::setPalette(dark ? darkPalette() : QApplication::style()->standardPalette());
}
} // namespace

int runApplication(const ApplicationOptions& options) {
    static int argc = 1;
    static char name[] = "veluna";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Veluna");
    QApplication::setApplicationName("Veluna");
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setStyle(QStyleFactory::create("Fusion"));

    // The instance's socket lives beside the simulator's, in the user's private runtime folder.
    auto simulator = sim::socketPath();
    if (!simulator) {
        std::fprintf(stderr, "veluna: %s\n", simulator.error().c_str());
        return 1;
    }
    SingleInstance instance(QString::fromStdString(std::filesystem::path(*simulator).parent_path().string()));
    switch (instance.claim()) {
    case SingleInstance::Outcome::handedOver:
        return 0;
    case SingleInstance::Outcome::failed:
        std::fprintf(stderr, "veluna: %s\n", instance.error().toLocal8Bit().constData());
        return 1;
    case SingleInstance::Outcome::first:
        break;
    }

    auto client = sim::connectPlatform();
    if (!client) {
        std::fprintf(stderr, "veluna: no simulated display system: %s\n", client.error().c_str());
        return 1;
    }
    // Library loading and the private classes belong to this process, not to the shared world.
    sim::SimulatedRuntime runtime((*client)->libraries(), **client);
    const platform::Platform system = runtime.install((*client)->platform());
    applyAppearance(system);
    LanguageEnvironment::current().applyToApplication();

    QtScheduler scheduler;
    SettingsDefaults defaults;
    QSettings settings;
    HelperLauncher launcher(scheduler);
    DesktopWorkspace workspace;
    Application application({.system = system,
                             .scheduler = scheduler,
                             .defaults = defaults,
                             .settings = settings,
                             .launcher = launcher,
                             .workspace = &workspace,
                             .executable = QCoreApplication::applicationFilePath().toStdString(),
                             .firstSnapshot = options.firstSnapshot});

    instance.reopen = [&application] { application.controller().applicationShouldHandleReopen(true); };
    QObject::connect(&app, &QCoreApplication::aboutToQuit,
                     [&application] { application.controller().applicationWillTerminate(); });
    application.launch();
    return app.exec();
}

} // namespace veluna
