#pragma once
// What a benchmark that runs the whole application stands on: a simulated Mac, served on a private
// socket (the product's path) or in-process beside it, this process's object runtime on it, a clock
// in virtual time, in-memory defaults, a private settings file and the in-process stand-in for
// helper children; and the services an `Application` is made with. An `Application` made on them
// must go before this does. Also the timing helpers the benchmarks share.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include "app/ui/Application.h"
#include "core/ManualScheduler.h"
#include "core/MemoryDefaults.h"
#include "sim/SimulatedRuntime.h"
#include "support/ApplicationRig.h"
#include "support/PrivateWorld.h"
#include "support/WorldLauncher.h"

namespace veluna::bench {

using Clock = std::chrono::steady_clock;

inline double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

class BenchApplication {
public:
    // Serves `world` on a private socket (throws std::runtime_error when it cannot) and connects
    // over it, exiting with the reason when that fails; or, not `overSocket`, connects in-process.
    explicit BenchApplication(std::unique_ptr<sim::World> world = test::testWorld(), bool overSocket = true)
        : served_(overSocket ? std::make_unique<test::PrivateWorld>(std::move(world)) : nullptr),
          local_(overSocket ? nullptr : std::move(world)), client_(served_ ? connect(*served_) : nullptr),
          connection_(local_ ? local_->connect() : nullptr),
          services_(client_ ? static_cast<platform::AllServices&>(*client_) : *connection_),
          runtime_(client_ ? client_->libraries() : local_->libraries(), services_),
          system(runtime_.install(client_ ? client_->platform() : connection_->platform())),
          settings(folder.filePath("settings.ini"), QSettings::IniFormat),
          launcher(this->world(), scheduler) {}
    BenchApplication(sim::WorldDescription description, bool overSocket = true)
        : BenchApplication(std::make_unique<sim::World>(std::move(description)), overSocket) {}
    // Work the application left queued runs while what it reaches is still there.
    ~BenchApplication() { scheduler.runUntilIdle(); }
    BenchApplication(const BenchApplication&) = delete;
    BenchApplication& operator=(const BenchApplication&) = delete;

    sim::World& world() { return served_ ? served_->world() : *local_; }
    // The socket served on (over the socket only).
    const std::string& socket() const { return served_->socket(); }

    // The application's services, its helper children started by `helpers`.
    Application::Environment environment(VirtualDisplayLauncher& helpers) {
        return {.system = system,
                .scheduler = scheduler,
                .defaults = defaults,
                .settings = settings,
                .launcher = helpers,
                .loginFolder = folder.filePath("autostart").toStdString(),
                .executable = "/usr/bin/veluna"};
    }
    // The same with the in-process stand-in for helper children.
    Application::Environment environment() { return environment(launcher); }

    // Lets every event of the world and the work it causes run, then Qt's events.
    void settle() {
        test::settleWorld(world(), scheduler);
        QApplication::processEvents();
    }

private:
    static std::unique_ptr<sim::Client> connect(const test::PrivateWorld& served) {
        auto connected = served.connect();
        if (!connected) {
            std::fprintf(stderr, "no connection: %s\n", connected.error().c_str());
            std::exit(1);
        }
        return std::move(*connected);
    }

    std::unique_ptr<test::PrivateWorld> served_; // over the socket
    std::unique_ptr<sim::World> local_;          // in-process
    std::unique_ptr<sim::Client> client_;
    std::unique_ptr<sim::World::Connection> connection_;
    platform::AllServices& services_;
    sim::SimulatedRuntime runtime_;

public:
    // Every service of the connection, its capture included, with this process's loader and object
    // runtime.
    const platform::Platform system;
    ManualScheduler scheduler;
    MemoryDefaults defaults;
    QTemporaryDir folder;
    QSettings settings;
    test::WorldLauncher launcher;
};

} // namespace veluna::bench
