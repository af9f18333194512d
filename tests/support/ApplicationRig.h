#pragma once
// The whole application on an in-process simulated Mac in virtual time: the real controller, status
// item, console window and desk, the world's own object runtime, in-memory defaults and a private
// settings file. For view tests and pictures (a QApplication must exist).

#include <memory>

#include <QSettings>
#include <QTemporaryDir>

#include "app/ui/Application.h"
#include "core/ManualScheduler.h"
#include "core/MemoryDefaults.h"
#include "sim/SimulatedRuntime.h"
#include "sim/World.h"
#include "support/WorldLauncher.h"

namespace veluna::test {

class ApplicationRig {
public:
    explicit ApplicationRig(std::unique_ptr<sim::World> w = sim::World::builtin())
        : world(std::move(w)), connection(world->connect()), runtime(world->libraries(), *connection),
          system(runtime.install(connection->platform())),
          settings(folder.filePath("settings.ini"), QSettings::IniFormat), launcher(*world, scheduler),
          application((useLoopbackWebsite(), std::make_unique<Application>(Application::Environment{
                                                 .system = system,
                                                 .scheduler = scheduler,
                                                 .defaults = defaults,
                                                 .settings = settings,
                                                 .launcher = launcher,
                                                 .loginFolder = folder.filePath("autostart").toStdString(),
                                                 .executable = "/usr/bin/veluna"}))) {}
    // Work still queued holds the controller: the application goes before the world does.
    ~ApplicationRig() {
        application.reset();
        scheduler.runUntilIdle();
    }

    // Launches and lets every event and the work it causes run.
    void launch() {
        application->launch();
        settle();
    }
    void settle() {
        for (int i = 0; i < 3; ++i) {
            world->flushEvents();
            scheduler.runUntilIdle();
        }
        scheduler.advance(seconds(1));
        world->flushEvents();
        scheduler.runUntilIdle();
    }

    // Where the update check looks: a loopback port that nothing serves, so no test reaches out.
    static constexpr const char* kWebsite = "https://127.0.0.1:9/";

    QTemporaryDir folder;
    std::unique_ptr<sim::World> world;
    std::unique_ptr<sim::World::Connection> connection;
    sim::SimulatedRuntime runtime;
    platform::Platform system;
    ManualScheduler scheduler;
    MemoryDefaults defaults;
    QSettings settings;
    WorldLauncher launcher;
    std::unique_ptr<Application> application;

private:
    void useLoopbackWebsite() { defaults.set(Application::kWebsiteKey, std::string(kWebsite)); }
};

} // namespace veluna::test
