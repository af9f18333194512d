/*
 * Checks reading and setting the volume of whichever device is the default output. The fixture
 * gives each test a fresh world and process, and switchOutput changes the default device through
 * the same audio interface the application uses. The cases run from ordinary and out-of-range
 * levels to a device without a volume control, no default device and no audio service.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "app/hardware/SystemVolume.h"
#include "hardware/HardwareFixture.h"

using namespace veluna;
using namespace veluna::test;

namespace {

// The built-in world: the speakers (40) have a volume control at 0.5, the monitor's audio (41) none.
struct Volume : ::testing::Test {
    std::unique_ptr<sim::World> world = worldWith(noEdit());
    Process app{*world};

    // A failed assertion in here ends only this helper, and the calling test carries on.
    void switchOutput(platform::AudioObjectID device) {
        // Property data travels as raw bytes, so the device ID is copied in with exactly its own
        // size.
        Bytes data(sizeof device);
        std::memcpy(data.data(), &device, sizeof device);
        ASSERT_EQ(app.system.audio->setPropertyData(platform::kAudioObjectSystemObject,
                                                    {platform::kAudioHardwarePropertyDefaultOutputDevice,
                                                     platform::kAudioObjectPropertyScopeGlobal, 0},
                                                    data),
                  platform::kAudioHardwareNoError);
    }
};

TEST_F(Volume, ReadsAndSetsTheDefaultOutputDevice) {
    // The levels used here are exact in binary, so comparing them with equality is sound.
    EXPECT_EQ(SystemVolume::get(app.system), 0.5);
    EXPECT_TRUE(SystemVolume::set(app.system, 0.25));
    EXPECT_EQ(SystemVolume::get(app.system), 0.25);
    // Passed on unclamped: this device keeps 1.5, and only the console's level is clamped.
    EXPECT_TRUE(SystemVolume::set(app.system, 1.5));
    EXPECT_EQ(SystemVolume::get(app.system), 1.5);
    EXPECT_EQ(SystemVolume::level(app.system), 1.0);
    EXPECT_TRUE(SystemVolume::set(app.system, -0.5));
    EXPECT_EQ(SystemVolume::level(app.system), 0.0);
}

TEST_F(Volume, DeviceRefusesWhatIsNoVolume) {
    // NaN has no order, and 1e300 is finite as a double but far beyond the range of a float. After
    // each refusal the old 0.5 must remain.
    for (double x : {std::numeric_limits<double>::quiet_NaN(), 1e300, -1e300}) {
        EXPECT_FALSE(SystemVolume::set(app.system, x)) << x;
        EXPECT_EQ(SystemVolume::get(app.system), 0.5) << x;
    }
}

TEST_F(Volume, DeviceWithoutVolumeControlHasNone) {
    switchOutput(41);
    EXPECT_EQ(SystemVolume::get(app.system), std::nullopt);
    EXPECT_EQ(SystemVolume::level(app.system), std::nullopt);
    EXPECT_FALSE(SystemVolume::set(app.system, 0.5));
    // Back on the speakers, 0.5 shows that the failed set did not reach them.
    switchOutput(40);
    EXPECT_EQ(SystemVolume::get(app.system), 0.5);
}

TEST(SystemVolume, NoOutputDeviceOrNoAudioAtAll) {
    auto world = worldWith(noEdit(), R"({"displays": [
        {"id": 1, "uuid": "3C1E9A52-7B44-4D0F-9E21-6A8B5C0D1F01", "name": "Panel", "vendor": 1, "model": 1,
         "serial": 0, "sizeInMillimeters": [0, 0], "origin": {"x": 0, "y": 0}, "currentMode": 1,
         "modes": [{"ioModeID": 1, "width": 800, "height": 600, "pixelWidth": 800, "pixelHeight": 600,
                    "refreshRate": 60}]}],
        "audio": {"devices": [{"id": 7, "name": "Line Out", "volume": 0.3}]}})");
    // Device 7 has a volume, but no default output is named, and it must not be used as a
    // substitute.
    Process app(*world);
    EXPECT_EQ(SystemVolume::get(app.system), std::nullopt);
    EXPECT_FALSE(SystemVolume::set(app.system, 0.3));
    // Now the whole service is absent, so both calls have to cope with a null audio pointer.
    app.system.audio = nullptr;
    EXPECT_EQ(SystemVolume::get(app.system), std::nullopt);
    EXPECT_FALSE(SystemVolume::set(app.system, 0.3));
}

} // namespace
