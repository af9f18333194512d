#pragma once
// Display queries, display-configuration transactions and the reconfiguration callback.
// Every query is safe to call from any thread.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <vector>

#include "veluna/platform/DisplayTypes.h"

namespace veluna::platform {

// Reconfiguration flags, as pushed with each event.
inline constexpr std::uint32_t kDisplayBeginConfigurationFlag = 0x1;
inline constexpr std::uint32_t kDisplayMovedFlag = 0x2;
inline constexpr std::uint32_t kDisplaySetMainFlag = 0x4;
inline constexpr std::uint32_t kDisplaySetModeFlag = 0x8;
inline constexpr std::uint32_t kDisplayAddFlag = 0x10;
inline constexpr std::uint32_t kDisplayRemoveFlag = 0x20;
inline constexpr std::uint32_t kDisplayEnabledFlag = 0x100;
inline constexpr std::uint32_t kDisplayDisabledFlag = 0x200;
inline constexpr std::uint32_t kDisplayMirrorFlag = 0x400;
inline constexpr std::uint32_t kDisplayUnMirrorFlag = 0x800;
inline constexpr std::uint32_t kDisplayDesktopShapeChangedFlag = 0x1000;

// An open configuration: a token, valid until it is completed or cancelled.
struct ConfigRef {
    std::uint64_t token = 0;
    bool operator==(const ConfigRef&) const = default;
};

enum class ConfigureOption : std::uint8_t {
    forAppOnly,  // undone by the system when the completing process ends
    forSession,  // kept for the login session
    permanently, // kept across sessions (treated as the session here)
};

// Called on a thread that is not the caller's, after the change was applied. A handler only
// queues work for its own thread.
using ReconfigurationCallback = std::function<void(DisplayID display, std::uint32_t flags)>;
using CallbackToken = std::uint64_t;

class DisplayServices {
public:
    virtual ~DisplayServices() = default;

    // Online displays in system order: mirrors and mirrored ones, virtual displays included;
    // displays powered off are not online.
    virtual std::expected<std::vector<DisplayID>, ErrorCode> onlineDisplayList() const = 0;
    virtual bool isOnline(DisplayID display) const = 0;
    virtual bool isActive(DisplayID display) const = 0;
    virtual bool isBuiltin(DisplayID display) const = 0;
    virtual bool isMain(DisplayID display) const = 0;
    // The master a display mirrors, or kNullDisplay.
    virtual DisplayID mirrorsDisplay(DisplayID display) const = 0;
    virtual bool isInMirrorSet(DisplayID display) const = 0;
    // Empty for a display that is not online.
    virtual Rect bounds(DisplayID display) const = 0;
    virtual std::int64_t pixelsWide(DisplayID display) const = 0;
    virtual std::int64_t pixelsHigh(DisplayID display) const = 0;
    virtual std::optional<DisplayMode> currentMode(DisplayID display) const = 0;
    // Every mode, the low-resolution duplicates of scaled modes included, in system order.
    virtual std::optional<std::vector<DisplayMode>> allModes(DisplayID display) const = 0;
    // Numbers and UUID also answer for known displays that are powered off.
    virtual std::uint32_t vendorNumber(DisplayID display) const = 0;
    virtual std::uint32_t modelNumber(DisplayID display) const = 0;
    virtual std::uint32_t serialNumber(DisplayID display) const = 0; // 0 = unknown
    virtual SizeMM screenSize(DisplayID display) const = 0;          // 0 x 0 when unknown
    virtual double rotation(DisplayID display) const = 0;            // degrees: 0, 90, 180, 270
    // Upper-case 8-4-4-4-12 text; stable per monitor.
    virtual std::optional<std::string> uuid(DisplayID display) const = 0;
    // The ICC data of the display's current colour profile (custom, else factory).
    virtual std::optional<Bytes> colorSpaceICCData(DisplayID display) const = 0;

    // Transactions: any error of a step cancels the whole configuration, so nothing is half
    // applied; later calls on it report kErrorIllegalArgument.
    virtual std::expected<ConfigRef, ErrorCode> beginConfiguration() = 0;
    virtual ErrorCode configureDisplayWithDisplayMode(ConfigRef config, DisplayID display,
                                                      const DisplayMode& mode) = 0;
    virtual ErrorCode configureDisplayOrigin(ConfigRef config, DisplayID display, std::int32_t x,
                                             std::int32_t y) = 0;
    // master = kNullDisplay ends mirroring.
    virtual ErrorCode configureDisplayMirrorOfDisplay(ConfigRef config, DisplayID display,
                                                      DisplayID master) = 0;
    virtual ErrorCode completeConfiguration(ConfigRef config, ConfigureOption option) = 0;
    virtual ErrorCode cancelConfiguration(ConfigRef config) = 0;

    virtual CallbackToken registerReconfigurationCallback(ReconfigurationCallback callback) = 0;
    // After it returns the callback is not running and will not run again (unless called from
    // the callback itself).
    virtual void removeReconfigurationCallback(CallbackToken token) = 0;
};

} // namespace veluna::platform
