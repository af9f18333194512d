#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

#include "app/hardware/NativeDisplayPanel.h"
#include "app/hardware/SystemColor.h"
#include "app/hardware/SystemVolume.h"
#include "hardware/HardwareFixture.h"
#include "sim/Client.h"
#include "sim/server/Server.h"

using namespace veluna;
using namespace veluna::test;

namespace {

// The application as a client of the world's server: the runtime's lookups stay in the process,
// the implementations reach the shared system over the socket.
TEST(SharedSystem, ControlsReachTheWorldAcrossProcesses) {
    char pattern[] = "/tmp/veluna-hardware-XXXXXX";
    ASSERT_TRUE(::mkdtemp(pattern));
    std::string dir = pattern;
    {
        auto world = worldWith(withoutClass("CBTrueToneClient"));
        auto server = sim::Server::listen(*world, dir + "/sim.sock").value();
        auto client = sim::Client::connect(dir + "/sim.sock").value();
        sim::SimulatedRuntime runtime(client->libraries(), *client);
        auto system = runtime.install(client->platform());

        EXPECT_TRUE(SystemColor(SystemColor::appearance).set(system, true));
        EXPECT_TRUE(world->darkAppearance());
        EXPECT_TRUE(SystemColor(SystemColor::nightShift).set(system, true));
        EXPECT_TRUE(world->adaptation(platform::Adaptation::nightShift).enabled);
        // Leaving a class out of the world's description reaches the client's runtime too.
        EXPECT_EQ(SystemColor(SystemColor::trueTone).value(system), std::nullopt);

        EXPECT_TRUE(SystemVolume::set(system, 0.75));
        EXPECT_EQ(SystemVolume::get(system), 0.75);

        auto panels = NativeDisplayPanel::connected(system);
        ASSERT_EQ(panels.size(), 3u);
        EXPECT_EQ(panels.at(2).name(), "Corvid QH27");
        ASSERT_TRUE(panels.at(2).setRotation(270));
        EXPECT_EQ(world->bounds(2).height, 2560);
        EXPECT_EQ(panels.at(2).rotation(), 270);
        // A world that names no version text reports the default one.
        EXPECT_EQ(system.systemInfo->operatingSystemVersion(), sim::kDefaultSystemVersion);
    }
    std::filesystem::remove_all(dir);
}

} // namespace
