#pragma once
// The display queries and screens of one panel rebuild, each asked of the system once per display:
// the rebuild changes no display, so every answer holds for its length, however many parts of it
// ask. A change made through these readings (none is expected) forgets every answer first.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "veluna/platform/Platform.h"

namespace veluna {

using DisplayID = platform::DisplayID;

class DisplayReadings final : public platform::DisplayServices, public platform::Screens {
public:
    // `system` must outlive the readings.
    explicit DisplayReadings(const platform::Platform& system);
    DisplayReadings(const DisplayReadings&) = delete;
    DisplayReadings& operator=(const DisplayReadings&) = delete;

    // `system` with these readings in place of its display queries and screens.
    const platform::Platform& platform() const { return platform_; }

    std::expected<std::vector<DisplayID>, platform::ErrorCode> onlineDisplayList() const override;
    bool isOnline(DisplayID d) const override;
    bool isActive(DisplayID d) const override;
    bool isBuiltin(DisplayID d) const override;
    bool isMain(DisplayID d) const override;
    DisplayID mirrorsDisplay(DisplayID d) const override;
    bool isInMirrorSet(DisplayID d) const override;
    platform::Rect bounds(DisplayID d) const override;
    std::int64_t pixelsWide(DisplayID d) const override;
    std::int64_t pixelsHigh(DisplayID d) const override;
    std::optional<platform::DisplayMode> currentMode(DisplayID d) const override;
    std::optional<std::vector<platform::DisplayMode>> allModes(DisplayID d) const override;
    std::uint32_t vendorNumber(DisplayID d) const override;
    std::uint32_t modelNumber(DisplayID d) const override;
    std::uint32_t serialNumber(DisplayID d) const override;
    platform::SizeMM screenSize(DisplayID d) const override;
    double rotation(DisplayID d) const override;
    std::optional<std::string> uuid(DisplayID d) const override;
    std::optional<Bytes> colorSpaceICCData(DisplayID d) const override;
    std::expected<platform::ConfigRef, platform::ErrorCode> beginConfiguration() override;
    platform::ErrorCode configureDisplayWithDisplayMode(platform::ConfigRef c, DisplayID d,
                                                        const platform::DisplayMode& m) override;
    platform::ErrorCode configureDisplayOrigin(platform::ConfigRef c, DisplayID d, std::int32_t x,
                                               std::int32_t y) override;
    platform::ErrorCode configureDisplayMirrorOfDisplay(platform::ConfigRef c, DisplayID d,
                                                        DisplayID master) override;
    platform::ErrorCode completeConfiguration(platform::ConfigRef c,
                                              platform::ConfigureOption option) override;
    platform::ErrorCode cancelConfiguration(platform::ConfigRef c) override;
    platform::CallbackToken registerReconfigurationCallback(platform::ReconfigurationCallback cb) override;
    void removeReconfigurationCallback(platform::CallbackToken t) override;

    std::vector<platform::Screen> screens() const override;

private:
    struct Answers {
        std::optional<bool> isOnline, isActive, isBuiltin, isMain, isInMirrorSet;
        std::optional<DisplayID> mirrorsDisplay;
        std::optional<platform::Rect> bounds;
        std::optional<std::int64_t> pixelsWide, pixelsHigh;
        std::optional<std::optional<platform::DisplayMode>> currentMode;
        std::optional<std::optional<std::vector<platform::DisplayMode>>> allModes;
        std::optional<std::uint32_t> vendorNumber, modelNumber, serialNumber;
        std::optional<platform::SizeMM> screenSize;
        std::optional<double> rotation;
        std::optional<std::optional<std::string>> uuid;
        std::optional<std::optional<Bytes>> colorSpaceICCData;
    };
    template <class T>
    T once(DisplayID d, std::optional<T> Answers::*slot,
           T (platform::DisplayServices::*ask)(DisplayID) const) const;
    platform::DisplayServices& changing();

    platform::Platform platform_;
    platform::DisplayServices& displays_;
    const platform::Screens* screens_;
    mutable std::map<DisplayID, Answers> answers_;
    mutable std::optional<std::expected<std::vector<DisplayID>, platform::ErrorCode>> online_;
    mutable std::optional<std::vector<platform::Screen>> screenList_;
};

// Readings of `system` in `slot` (where the owner looks its platform up) while the scope lasts;
// the slot's previous value comes back at its end, so scopes nest.
class ReadingScope {
public:
    ReadingScope(const platform::Platform*& slot, const platform::Platform& system)
        : readings_(system), slot_(slot), previous_(std::exchange(slot, &readings_.platform())) {}
    ~ReadingScope() { slot_ = previous_; }
    ReadingScope(const ReadingScope&) = delete;
    ReadingScope& operator=(const ReadingScope&) = delete;

private:
    DisplayReadings readings_;
    const platform::Platform*& slot_;
    const platform::Platform* previous_;
};

} // namespace veluna
