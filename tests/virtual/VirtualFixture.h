#pragma once
// A simulated Mac in-process: the engine's own process identity, the stand-in launcher, virtual
// time, and a private folder for profile copies.

#include <gtest/gtest.h>

#include "core/ManualScheduler.h"
#include "engine/model/Displays.h"
#include "sim/World.h"
#include "support/Modes.h"
#include "support/TemporaryFolder.h"
#include "support/WorldLauncher.h"

namespace veluna::test {

// The default world's 2560 x 1440 monitor and its neighbours.
inline constexpr platform::DisplayID kBuiltin = 1, kCorvid = 2, kHalvard = 3;

inline std::unique_ptr<sim::World> worldFrom(std::string_view text) {
    auto spec = sim::parseWorld(text, "test world");
    if (!spec) throw std::runtime_error(spec.error());
    return std::make_unique<sim::World>(std::move(*spec));
}

class VirtualFixture : public ::testing::Test {
public:
    explicit VirtualFixture(std::unique_ptr<sim::World> w = sim::World::builtin())
        : world(std::move(w)), app(world->connect()), system(app->platform()), launcher(*world, scheduler) {}
    // Work still queued holds engines and hosts: it goes before the world and the launcher do.
    ~VirtualFixture() override { owner.reset(); }

    std::filesystem::path profiles() const { return folder.path() / "Mirror Profiles"; }

    PhysicalDisplay physical(platform::DisplayID id) const { return Displays::describe(system, id).value(); }
    platform::DisplayMode modeWithID(platform::DisplayID d, std::int32_t io) const {
        return test::modeWithID(*system.displays, d, io);
    }
    platform::Rect bounds(platform::DisplayID d) const { return system.displays->bounds(d); }
    bool online(platform::DisplayID d) const { return system.displays->isOnline(d); }

    TemporaryFolder folder;
    std::unique_ptr<sim::World> world;
    std::unique_ptr<sim::World::Connection> app;
    platform::Platform system;
    std::unique_ptr<ManualScheduler> owner = std::make_unique<ManualScheduler>();
    ManualScheduler& scheduler = *owner;
    WorldLauncher launcher;
};

} // namespace veluna::test
