#pragma once
// In-process stand-in for the helper child: each launch is a second process identity of the
// world that creates the display exactly as the child does (the spec's descriptor and settings)
// and answers on the main queue. Stopping the host ends that identity, which removes the display.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "engine/virtual/VirtualDisplayLauncher.h"
#include "sim/World.h"

namespace veluna::test {

class WorldLauncher final : public VirtualDisplayLauncher {
public:
    WorldLauncher(sim::World& world, Scheduler& scheduler) : world_(world), scheduler_(scheduler) {}

    // Faults and knobs of the stand-in.
    Duration answerDelay{}; // how long the child takes to answer
    std::function<void(platform::VirtualDisplaySettings&)> alterSettings; // a host that offers other modes
    bool holdStops = false; // stopped hosts keep their display until `releaseStopped()`

    std::vector<VirtualDisplaySpec> specs; // every spec launched, in order
    int stops = 0;

    std::unique_ptr<VirtualDisplayHost> launch(const VirtualDisplaySpec& spec,
                                               Completion completion) override {
        specs.push_back(spec);
        auto host = std::make_unique<Host>(*this, world_.connect());
        std::optional<platform::DisplayID> id = host->connection->createVirtualDisplay(spec.descriptor());
        auto settings = spec.settings();
        if (alterSettings) alterSettings(settings);
        if (id && !host->connection->applySettings(*id, settings)) {
            host->connection.reset();
            id.reset();
        }
        if (!id) host->connection.reset();
        if (id) {
            host->id = *id;
            hosts_[*id] = host.get();
        }
        auto report = [completion = std::move(completion), id] { completion(id); };
        if (answerDelay > Duration::zero())
            scheduler_.after(answerDelay, report);
        else
            scheduler_.post(report);
        return host;
    }

    void releaseStopped() { stopped_.clear(); }
    // The host of a display dies on its own (the child crashed): its display goes away.
    void crash(platform::DisplayID id) {
        if (auto it = hosts_.find(id); it != hosts_.end()) it->second->connection.reset();
    }

private:
    struct Host final : VirtualDisplayHost {
        Host(WorldLauncher& l, std::unique_ptr<sim::World::Connection> c)
            : launcher(l), connection(std::move(c)) {}
        ~Host() override {
            stop();
            if (id) launcher.hosts_.erase(*id);
        }
        void stop() override {
            if (!connection) return;
            ++launcher.stops;
            if (launcher.holdStops)
                launcher.stopped_.push_back(std::move(connection));
            else
                connection.reset();
        }
        WorldLauncher& launcher;
        std::unique_ptr<sim::World::Connection> connection;
        std::optional<platform::DisplayID> id; // listed in `hosts_` under it while alive
    };

    sim::World& world_;
    Scheduler& scheduler_;
    std::vector<std::unique_ptr<sim::World::Connection>> stopped_;
    std::map<platform::DisplayID, Host*> hosts_; // the live hosts; each owned by the engine
};

} // namespace veluna::test
