#include "app/ui/ApplicationRole.h"

#include <cstdio>
#include <filesystem>

#include <QApplication>
#include <QSettings>
#include <QStyle>
#include <QStyleFactory>

#include "app/ui/Application.h"
#include "app/ui/DesktopWorkspace.h"
#include "app/ui/DisplayServer.h"
#include "app/ui/LanguageEnvironment.h"
#include "app/ui/QuitSignals.h"
#include "app/ui/SingleInstance.h"
#include "core/QtScheduler.h"
#include "core/SettingsDefaults.h"
#include "engine/virtual/VirtualDisplayLauncher.h"
#include "sim/SharedWorld.h"
#include "sim/SimulatedRuntime.h"
#include "sim/wire/Socket.h"

namespace veluna {

int runApplication(const ApplicationOptions& options) {
    if (auto problem = displayServerProblem()) {
        std::fprintf(stderr, "veluna: %s\n", problem->c_str());
        return 1;
    }
    static int argc = 1;
    static char name[] = "veluna";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Veluna");
    QApplication::setApplicationName("Veluna");
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    // A signal to end quits like the menu's Quit, so that every display is put back first. It is
    // caught from here on: one that comes while the application starts waits for its event loop.
    QuitSignals quitSignals([] { QApplication::exit(0); });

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
    LanguageEnvironment::current().applyToApplication();
    // Monitor hardware work waits out the monitors' own pauses; on a connection of its own it never
    // waits for the main thread's calls, nor they for it.
    auto hardwareClient = (*client)->companion();
    if (!hardwareClient)
        std::fprintf(stderr, "veluna: the hardware queue shares the main connection: %s\n",
                     hardwareClient.error().c_str());

    QtScheduler scheduler;
    SettingsDefaults defaults;
    QSettings settings;
    HelperLauncher launcher(scheduler);
    DesktopWorkspace workspace;
    Application application(
        {.system = system,
         .scheduler = scheduler,
         .defaults = defaults,
         .settings = settings,
         .launcher = launcher,
         .workspace = &workspace,
         .executable = QCoreApplication::applicationFilePath().toStdString(),
         .firstSnapshot = options.firstSnapshot,
         .hardwareSystem = hardwareClient ? std::optional((*hardwareClient)->platform()) : std::nullopt});

    instance.reopen = [&application] { application.controller().applicationShouldHandleReopen(true); };
    QObject::connect(&app, &QCoreApplication::aboutToQuit,
                     [&application] { application.controller().applicationWillTerminate(); });
    // Asked to end before the launch changed anything: nothing to put back.
    if (quitSignals.requested()) return 0;
    application.launch();
    return app.exec();
}

} // namespace veluna
