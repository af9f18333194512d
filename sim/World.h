#pragma once
// The simulated Mac's display system: one state with the rules of the real one, reached by
// several process identities. In-process, `connect()` gives each identity an object that
// implements the platform interfaces; destroying it is that process ending: its app-only changes
// are undone and its virtual displays removed (their mirrors unmirrored).
//
// Every call of the interfaces is also a World member of the same name taking the identity first
// and plain values after it, so that a server can forward calls from its clients one to one.
//
// World itself only locks and delivers: the rules live in plain classes under sim/world/, behind
// one lock, and the events they raise are delivered on the world's own thread (EventDelivery).

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/WorldFile.h"
#include "sim/world/CaptureTable.h"
#include "sim/world/DDCBus.h"
#include "sim/world/Registry.h"
#include "sim/world/Step.h"
#include "veluna/platform/Platform.h"
#include "veluna/platform/Scheduler.h"

namespace veluna::sim {

using platform::ConfigRef;
using platform::DisplayID;
using platform::ErrorCode;

class World {
public:
    using Identity = std::uint64_t;

    struct Options {
        // How long after completion a power change lands.
        Duration powerDelay = seconds(0.3);
        // The clock that lands power changes (tests pass virtual time); none: the world's own
        // thread on the real clock. It must outlive the world's use of it.
        Scheduler* powerClock = nullptr;
    };

    explicit World(WorldDescription spec, Options options);
    explicit World(WorldDescription spec) : World(std::move(spec), Options{}) {}
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static std::unique_ptr<World> builtin() { return std::make_unique<World>(defaultWorld()); }
    // A clear error naming the file and the field when the file is not a valid world.
    static std::expected<std::unique_ptr<World>, std::string> load(const std::string& path);

    class Connection;
    // Every connection must end before the world does. `process` is the connecting process's ID
    // (none: this one's, as for every in-process connection).
    std::unique_ptr<Connection> connect(std::optional<platform::ProcessID> process = std::nullopt);

    // ---- Display queries (any thread) ----
    std::expected<std::vector<DisplayID>, ErrorCode> onlineDisplayList() const;
    bool isOnline(DisplayID d) const;
    bool isActive(DisplayID d) const;
    bool isBuiltin(DisplayID d) const;
    bool isMain(DisplayID d) const;
    DisplayID mirrorsDisplay(DisplayID d) const;
    bool isInMirrorSet(DisplayID d) const;
    platform::Rect bounds(DisplayID d) const;
    std::int64_t pixelsWide(DisplayID d) const;
    std::int64_t pixelsHigh(DisplayID d) const;
    std::optional<platform::DisplayMode> currentMode(DisplayID d) const;
    std::optional<std::vector<platform::DisplayMode>> allModes(DisplayID d) const;
    std::uint32_t vendorNumber(DisplayID d) const;
    std::uint32_t modelNumber(DisplayID d) const;
    std::uint32_t serialNumber(DisplayID d) const;
    platform::SizeMM screenSize(DisplayID d) const;
    double rotation(DisplayID d) const;
    std::optional<std::string> uuid(DisplayID d) const;
    std::optional<Bytes> colorSpaceICCData(DisplayID d) const;
    std::vector<platform::Screen> screens() const;
    std::expected<std::vector<DisplayID>, ErrorCode> displayList(std::size_t maximum) const;
    std::expected<std::int32_t, ErrorCode> outputModeCount(DisplayID d, std::int32_t ioDisplayModeID) const;
    std::expected<platform::OutputModes, ErrorCode> outputModes(DisplayID d, std::int32_t ioDisplayModeID,
                                                                std::int32_t capacity) const;
    std::optional<platform::DisplayProfiles> deviceInfo(const std::string& uuid) const;
    // What each process's object runtime offers (the world's `libraries`).
    std::vector<LibraryDescription> libraries() const;
    std::expected<bool, platform::OSStatus> isPropertySettable(platform::AudioObjectID object,
                                                               const platform::AudioPropertyAddress& a) const;
    std::expected<Bytes, platform::OSStatus> propertyData(platform::AudioObjectID object,
                                                          const platform::AudioPropertyAddress& a) const;
    bool darkAppearance() const;
    bool reduceMotion() const;
    std::string operatingSystemVersion() const;
    platform::AdaptationState adaptation(platform::Adaptation which) const;
    std::optional<platform::PanelState> displayPanel(DisplayID d) const;
    std::optional<Bytes> displayProfileData(DisplayID d) const;
    std::vector<platform::RegistryEntry> matchingServices(const std::string& className) const;
    std::optional<std::string> property(platform::RegistryEntry entry, const std::string& key) const;
    std::optional<std::string> path(platform::RegistryEntry entry, const std::string& plane) const;
    std::expected<float, std::int32_t> getBrightness(DisplayID d) const;

    // ---- Calls made by one identity ----
    std::expected<ConfigRef, ErrorCode> beginConfiguration(Identity who);
    ErrorCode configureDisplayWithDisplayMode(Identity who, ConfigRef c, DisplayID d,
                                              const platform::DisplayMode& mode);
    ErrorCode configureDisplayOrigin(Identity who, ConfigRef c, DisplayID d, std::int32_t x, std::int32_t y);
    ErrorCode configureDisplayMirrorOfDisplay(Identity who, ConfigRef c, DisplayID d, DisplayID master);
    ErrorCode configureDisplayEnabled(Identity who, ConfigRef c, DisplayID d, bool enabled);
    ErrorCode configureOutputMode(Identity who, ConfigRef c, DisplayID d,
                                  const platform::OutputFormat& format);
    ErrorCode completeConfiguration(Identity who, ConfigRef c, platform::ConfigureOption option);
    ErrorCode cancelConfiguration(Identity who, ConfigRef c);
    platform::CallbackToken registerReconfigurationCallback(Identity who,
                                                            platform::ReconfigurationCallback callback);
    void removeReconfigurationCallback(Identity who, platform::CallbackToken token);
    std::optional<DisplayID> createVirtualDisplay(Identity who, const platform::VirtualDisplayDescriptor& d);
    bool applySettings(Identity who, DisplayID d, const platform::VirtualDisplaySettings& settings);
    bool removeVirtualDisplay(Identity who, DisplayID d);
    bool setCustomProfiles(Identity who, const std::string& uuid,
                           const std::map<std::string, std::optional<std::string>>& profiles);
    platform::OSStatus setPropertyData(Identity who, platform::AudioObjectID object,
                                       const platform::AudioPropertyAddress& a, const Bytes& data);
    bool setDarkAppearance(Identity who, bool dark);
    bool setAdaptation(Identity who, platform::Adaptation which, bool enabled);
    bool setPreferHDRModes(Identity who, DisplayID d, bool on);
    bool setPanelOrientation(Identity who, DisplayID d, std::int32_t degrees);
    platform::AVServiceRef createAVService(Identity who, platform::RegistryEntry entry);
    bool releaseAVService(Identity who, platform::AVServiceRef service);
    platform::IOReturn writeI2C(Identity who, platform::AVServiceRef service, std::uint32_t chip,
                                std::uint32_t dataAddress, const Bytes& bytes);
    std::expected<Bytes, platform::IOReturn> readI2C(Identity who, platform::AVServiceRef service,
                                                     std::uint32_t chip, std::uint32_t offset,
                                                     std::uint32_t length);
    std::int32_t setBrightness(Identity who, DisplayID d, float level);
    // ---- Screen capture: what a process's capture service asks (sim/SimulatedCapture.h)
    using StreamID = world::CaptureTable::StreamID;
    bool capturePreflight() const;
    bool captureRequest(Identity who);
    std::expected<platform::ShareableContent, std::string> captureContent(Identity who);
    StreamID createStream(Identity who, const platform::ContentFilter& filter);
    std::optional<std::string> attachStreamOutput(Identity who, StreamID stream);
    std::optional<std::string> startStream(Identity who, StreamID stream);
    // The stream's scene now; the error it was stopped with.
    std::expected<world::DisplayScene, std::string> streamScene(Identity who, StreamID stream);
    bool endStream(Identity who, StreamID stream);
    // Everything the display shows, for the desk; none when it shows nothing.
    std::optional<world::DisplayScene> displayScene(DisplayID d) const;
    // The identity ended: undo its app-only changes, remove its virtual displays.
    void disconnect(Identity who);

    // ---- Fault injection and world events (tests) ----
    using Step = world::Step;
    // The next `times` calls of the step fail with `code` (a failing configure step cancels its
    // configuration).
    void failNext(Step step, ErrorCode code, int times = 1);
    // Completed changes to this display report success but do not stick.
    void setNotSticking(const std::string& uuid, bool on);
    void refuseVirtualDisplayCreation(bool on);
    void refuseVirtualDisplaySettings(bool on);
    // Setting custom colour profiles fails (the registry refuses): for every display, or for the
    // display with this UUID only.
    void refuseCustomProfiles(bool on, const std::string& uuid = {});
    // Power changes wait for `landPowerChanges()` instead of their delay.
    void holdPowerChanges(bool on);
    int landPowerChanges();
    bool unplug(const std::string& uuid);
    // The display comes back under a new ID unless `keepID`. Returns its ID.
    std::optional<DisplayID> replug(const std::string& uuid, bool keepID = false);
    void sleep();
    // External monitors are enumerated again on wake (removed and added, same IDs).
    void wake();
    void setRotation(const std::string& uuid, double degrees);
    // The appearance theme stays as it is when asked to switch.
    void refuseAppearanceChanges(bool on);
    // ---- Monitor hardware (tests)
    // The clock monitors answer on (virtual time in tests); none: the world's own thread's clock.
    // It must outlive the world's use of it.
    void setMonitorClock(Scheduler* clock);
    // none: the monitor stops speaking DDC/CI.
    void setDDC(const std::string& uuid, const std::optional<DDCDescription>& spec);
    void ddcFault(const std::string& uuid, world::DDCFault fault, int times = 1);
    // The monitor keeps `to` when `from` is written to the code.
    void mapVCP(const std::string& uuid, std::uint8_t code, std::uint16_t from, std::uint16_t to);
    std::optional<world::VcpFeature> vcp(const std::string& uuid, std::uint8_t code) const;
    std::vector<world::I2CTraffic> i2cTraffic() const;
    void clearI2CTraffic();
    std::size_t openAVServices() const;
    platform::RegistryEntry addRegistryNode(world::RegistryNode node);
    // The registry's own nodes of a display (whether or not it is on now).
    std::vector<world::RegistryNode> portNodes(const std::string& uuid) const;
    // none: the display's brightness is not the system's to control.
    void setBrightnessControl(const std::string& uuid, std::optional<float> level);
    std::optional<float> brightness(const std::string& uuid) const;
    // ---- Screen capture (tests)
    void setCapturePermission(world::CaptureTable::Permission permission);
    // The next time the step runs, it fails with `error`.
    void failCapture(world::CaptureStep step, const std::string& error);
    // Every running stream stops with `error`; its process hears of it with its next frame.
    void stopStreams(const std::string& error);
    // The filters of every stream made so far, in order.
    std::vector<platform::ContentFilter> streamFilters() const;
    std::size_t runningStreams() const;
    // Waits until every event raised so far has been delivered (not from a callback).
    void flushEvents();

    // A virtual display's UUID: the name-based (version 5) UUID of its vendor, model and serial,
    // so the same monitor's virtual display has the same UUID every time.
    static std::string virtualUUID(std::uint32_t vendor, std::uint32_t model, std::uint32_t serial);

private:
    struct Impl;
    std::shared_ptr<Impl> impl_; // timers of an outside clock hold it weakly
};

} // namespace veluna::sim

// Whoever connects to the world uses its connections.
#include "sim/WorldConnection.h"
