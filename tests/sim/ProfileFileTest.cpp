// What the system takes as a custom colour profile, and how long the texts it keeps may be.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include "sim/IccProfile.h"
#include "sim/ProfileFile.h"
#include "sim/SystemLimits.h"
#include "sim/World.h"

using namespace veluna;
using namespace veluna::sim;

namespace {

constexpr platform::DisplayID kLeft = 2;
const std::string kLeftUUID = "22222222-0000-4000-8000-000000000002";

std::unique_ptr<World> testWorld() {
    auto world = World::load(std::string(VELUNA_SOURCE_DIR) + "/tests/sim/worlds/two-monitors.json");
    if (!world) throw std::runtime_error(world.error());
    return std::move(*world);
}

struct TempDir {
    std::filesystem::path path;
    TempDir() {
        char pattern[] = "/tmp/veluna-profile-XXXXXX";
        if (!::mkdtemp(pattern)) throw std::runtime_error("mkdtemp");
        path = pattern;
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string write(const std::string& name, const Bytes& data) const {
        auto file = (path / name).string();
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
        return file;
    }
};

} // namespace

TEST(CustomProfile, OnlyARegularFileHoldingAnICCProfileIsTaken) {
    TempDir dir;
    auto world = testWorld();
    auto app = world->connect();
    const auto factory = app->colorSpaceICCData(kLeft).value();
    const Bytes profile = makeDisplayProfile("Desk", platform::kSRGBPrimaries);
    Bytes truncated(profile.begin(), profile.begin() + 140); // declares more than it holds
    auto fifo = (dir.path / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(dir.path / "folder");

    // Each is refused at once (a FIFO with no writer, a device that never ends) and leaves the
    // display's profile as it was.
    for (const std::string& path :
         {dir.write("notes.txt", toBytes("ICC-BYTES")), dir.write("short.icc", truncated), fifo,
          std::string("/dev/zero"), (dir.path / "folder").string(), (dir.path / "absent.icc").string(),
          "/" + std::string(kMaxPathBytes, 'a')}) {
        EXPECT_FALSE(app->setCustomProfiles(kLeftUUID, {{"1", path}})) << path.substr(0, 80);
        EXPECT_EQ(app->colorSpaceICCData(kLeft), factory) << path.substr(0, 80);
    }
    auto good = dir.write("desk.icc", profile);
    EXPECT_TRUE(app->setCustomProfiles(kLeftUUID, {{"1", good}}));
    EXPECT_EQ(app->colorSpaceICCData(kLeft), profile);
    // A profile ID longer than a name may be is refused with the whole change.
    EXPECT_FALSE(app->setCustomProfiles(kLeftUUID, {{"1", std::nullopt}, {std::string(300, 'x'), good}}));
    EXPECT_EQ(app->colorSpaceICCData(kLeft), profile);
}

TEST(SystemLimits, AVirtualDisplaysNameIsCutAtAWholeCharacter) {
    auto world = testWorld();
    auto helper = world->connect();
    platform::VirtualDisplayDescriptor descriptor;
    descriptor.vendorID = 0x5645;
    descriptor.productID = 0x4C55;
    descriptor.name = "a";
    for (int i = 0; i < 1000; ++i)
        descriptor.name += "\xC3\xA9"; // é
    auto id = helper->createVirtualDisplay(descriptor);
    ASSERT_TRUE(id);
    ASSERT_TRUE(helper->applySettings(*id, {false, {{1280, 720, 60}}}));
    auto screens = helper->screens();
    auto screen =
        std::find_if(screens.begin(), screens.end(), [&](const auto& s) { return s.screenNumber == *id; });
    ASSERT_NE(screen, screens.end());
    EXPECT_EQ(screen->localizedName, descriptor.name.substr(0, 255)); // 1 + 127 characters of 2 bytes
    EXPECT_EQ(boundedName("short"), "short");
}
