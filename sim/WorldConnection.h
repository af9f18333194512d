/*
 * Hands one client a full set of platform interfaces whose answers come from a shared World. The
 * platform calls keep no state here: they go straight to world_, and those that change something,
 * or use something a connection owns such as an AV service or a stream, also carry identity_ so
 * the World knows who asks. Screen capture takes a longer path: platform() gives out a
 * SimulatedCapture, which works through the private CaptureWorld base and so reaches the World
 * under the same identity. The World must outlive the connection, whose destructor drops the
 * capture object first and then disconnects the identity.
 */
#pragma once
// One process's view of the world (`World::connect()`): every platform interface, each call
// forwarded to the World member of the same name with this connection's identity.

#include "sim/CaptureWorld.h"
#include "sim/SimulatedCapture.h"
#include "sim/World.h"

namespace veluna::sim {

// One process's view of the world; it implements every platform interface.
class World::Connection final : public platform::AllServices, private CaptureWorld {
public:
    // The default initializer of capture_ also runs here, after the World reference and the
    // identity are set, so the capture object is bound to a connection that can already forward
    // calls.
    Connection(World& world, Identity identity) : world_(world), identity_(identity) {}
    ~Connection() override {
        // Goes before disconnect: the capture object holds a reference to this connection, so
        // whatever its destructor still does through CaptureWorld reaches the World while the
        // identity is connected. Left to member destruction, it would go after disconnect.
        capture_.reset();
        world_.disconnect(identity_);
    }
    // A copy would hold the same identity and disconnect it a second time. Declaring these also
    // keeps the compiler from adding moves, so the address that capture_ refers to stays fixed.
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Identity identity() const { return identity_; }
    // Every service, screen capture included.
    platform::Platform platform() {
        // The qualified name calls the base version, which this method hides; without
        // AllServices:: it would call itself without end.
        auto p = AllServices::platform();
        // Both entries point at the one capture object. The pointers are borrowed: they dangle
        // once this connection is destroyed, so a caller must keep the connection for as long as
        // it uses the returned Platform.
        p.capture = capture_.get();
        p.screenContent = capture_.get();
        return p;
    }

    // DisplayServices
    std::expected<std::vector<DisplayID>, ErrorCode> onlineDisplayList() const override {
        // No identity goes with the display queries from here to colorSpaceICCData, so the World
        // cannot tell the askers apart and answers from the shared state alone.
        return world_.onlineDisplayList();
    }
    bool isOnline(DisplayID d) const override { return world_.isOnline(d); }
    bool isActive(DisplayID d) const override { return world_.isActive(d); }
    bool isBuiltin(DisplayID d) const override { return world_.isBuiltin(d); }
    bool isMain(DisplayID d) const override { return world_.isMain(d); }
    DisplayID mirrorsDisplay(DisplayID d) const override { return world_.mirrorsDisplay(d); }
    bool isInMirrorSet(DisplayID d) const override { return world_.isInMirrorSet(d); }
    platform::Rect bounds(DisplayID d) const override { return world_.bounds(d); }
    std::int64_t pixelsWide(DisplayID d) const override { return world_.pixelsWide(d); }
    std::int64_t pixelsHigh(DisplayID d) const override { return world_.pixelsHigh(d); }
    std::optional<platform::DisplayMode> currentMode(DisplayID d) const override {
        return world_.currentMode(d);
    }
    std::optional<std::vector<platform::DisplayMode>> allModes(DisplayID d) const override {
        return world_.allModes(d);
    }
    std::uint32_t vendorNumber(DisplayID d) const override { return world_.vendorNumber(d); }
    std::uint32_t modelNumber(DisplayID d) const override { return world_.modelNumber(d); }
    std::uint32_t serialNumber(DisplayID d) const override { return world_.serialNumber(d); }
    platform::SizeMM screenSize(DisplayID d) const override { return world_.screenSize(d); }
    double rotation(DisplayID d) const override { return world_.rotation(d); }
    std::optional<std::string> uuid(DisplayID d) const override { return world_.uuid(d); }
    std::optional<Bytes> colorSpaceICCData(DisplayID d) const override { return world_.colorSpaceICCData(d); }
    std::expected<ConfigRef, ErrorCode> beginConfiguration() override {
        // The configuration is opened under this identity, and each later step on the returned ref
        // passes the same identity again, so a ref reaches the World together with the connection
        // that presents it.
        return world_.beginConfiguration(identity_);
    }
    ErrorCode configureDisplayWithDisplayMode(ConfigRef c, DisplayID d,
                                              const platform::DisplayMode& m) override {
        return world_.configureDisplayWithDisplayMode(identity_, c, d, m);
    }
    ErrorCode configureDisplayOrigin(ConfigRef c, DisplayID d, std::int32_t x, std::int32_t y) override {
        return world_.configureDisplayOrigin(identity_, c, d, x, y);
    }
    ErrorCode configureDisplayMirrorOfDisplay(ConfigRef c, DisplayID d, DisplayID master) override {
        return world_.configureDisplayMirrorOfDisplay(identity_, c, d, master);
    }
    ErrorCode completeConfiguration(ConfigRef c, platform::ConfigureOption option) override {
        // Completing and cancelling are the two ways to end a configuration begun above; the
        // option is passed on unchanged.
        return world_.completeConfiguration(identity_, c, option);
    }
    ErrorCode cancelConfiguration(ConfigRef c) override { return world_.cancelConfiguration(identity_, c); }
    platform::CallbackToken registerReconfigurationCallback(platform::ReconfigurationCallback cb) override {
        // The callback is moved on, so nothing of it stays in this connection. To end the
        // registration the caller needs the returned token, which removal sends with the same
        // identity.
        return world_.registerReconfigurationCallback(identity_, std::move(cb));
    }
    void removeReconfigurationCallback(platform::CallbackToken t) override {
        world_.removeReconfigurationCallback(identity_, t);
    }

    // Screens
    std::vector<platform::Screen> screens() const override { return world_.screens(); }

    // VirtualDisplays
    std::optional<DisplayID> createVirtualDisplay(const platform::VirtualDisplayDescriptor& d) override {
        // Names this connection as the creator. The caller gets just an ID back, with no object
        // whose lifetime would hold the display, and uses that ID for applySettings and
        // removeVirtualDisplay, which send the identity again.
        return world_.createVirtualDisplay(identity_, d);
    }
    bool applySettings(DisplayID d, const platform::VirtualDisplaySettings& s) override {
        return world_.applySettings(identity_, d, s);
    }
    bool removeVirtualDisplay(DisplayID d) override { return world_.removeVirtualDisplay(identity_, d); }

    // OutputFormats
    std::expected<std::int32_t, ErrorCode> outputModeCount(DisplayID d, std::int32_t mode) const override {
        // The mode number, and the capacity in the next method, are passed on as given; any range
        // rule belongs to the World.
        return world_.outputModeCount(d, mode);
    }
    std::expected<platform::OutputModes, ErrorCode> outputModes(DisplayID d, std::int32_t mode,
                                                                std::int32_t capacity) const override {
        return world_.outputModes(d, mode, capacity);
    }
    ErrorCode configureOutputMode(ConfigRef c, DisplayID d, const platform::OutputFormat& f) override {
        // A step of an open configuration, like the mode, origin and mirror steps, which is why it
        // takes a ref where the queries above take a display alone.
        return world_.configureOutputMode(identity_, c, d, f);
    }

    // ColorProfiles
    std::optional<platform::DisplayProfiles> deviceInfo(const std::string& uuid) const override {
        return world_.deviceInfo(uuid);
    }
    bool setCustomProfiles(const std::string& uuid,
                           const std::map<std::string, std::optional<std::string>>& profiles) override {
        // The map is passed as it stands, entries without a string included, so the World can tell
        // a key with no value from a key that is absent.
        return world_.setCustomProfiles(identity_, uuid, profiles);
    }
    std::optional<Bytes> displayProfileData(DisplayID d) const override {
        return world_.displayProfileData(d);
    }

    // DisplayList
    std::expected<std::vector<DisplayID>, ErrorCode> displayList(std::size_t maximum) const override {
        return world_.displayList(maximum);
    }
    ErrorCode configureDisplayEnabled(ConfigRef c, DisplayID d, bool enabled) override {
        return world_.configureDisplayEnabled(identity_, c, d, enabled);
    }

    // AudioObjects
    std::expected<bool, platform::OSStatus>
    isPropertySettable(platform::AudioObjectID o, const platform::AudioPropertyAddress& a) const override {
        return world_.isPropertySettable(o, a);
    }
    std::expected<Bytes, platform::OSStatus>
    propertyData(platform::AudioObjectID o, const platform::AudioPropertyAddress& a) const override {
        return world_.propertyData(o, a);
    }
    platform::OSStatus setPropertyData(platform::AudioObjectID o, const platform::AudioPropertyAddress& a,
                                       const Bytes& data) override {
        // The write carries the identity while the two property reads above do not; the status
        // comes back as the World gave it.
        return world_.setPropertyData(identity_, o, a, data);
    }

    // Appearance, ColorAdaptation, DisplayPanels
    bool darkAppearance() const override { return world_.darkAppearance(); }
    // Appearance and colour adaptation belong to the simulated Mac, not to one connection: the
    // setters say who makes the change, but the getters take no identity.
    bool setDarkAppearance(bool dark) override { return world_.setDarkAppearance(identity_, dark); }
    bool reduceMotion() const override { return world_.reduceMotion(); }
    std::string operatingSystemVersion() const override { return world_.operatingSystemVersion(); }
    platform::AdaptationState adaptation(platform::Adaptation which) const override {
        return world_.adaptation(which);
    }
    bool setAdaptation(platform::Adaptation which, bool on) override {
        return world_.setAdaptation(identity_, which, on);
    }
    std::optional<platform::PanelState> displayPanel(DisplayID d) const override {
        return world_.displayPanel(d);
    }
    bool setPreferHDRModes(DisplayID d, bool on) override {
        return world_.setPreferHDRModes(identity_, d, on);
    }
    bool setPanelOrientation(DisplayID d, std::int32_t degrees) override {
        return world_.setPanelOrientation(identity_, d, degrees);
    }

    // MonitorBus
    std::vector<platform::RegistryEntry> matchingServices(const std::string& className) const override {
        return world_.matchingServices(className);
    }
    std::optional<std::string> property(platform::RegistryEntry e, const std::string& key) const override {
        return world_.property(e, key);
    }
    std::optional<std::string> path(platform::RegistryEntry e, const std::string& plane) const override {
        return world_.path(e, plane);
    }
    platform::AVServiceRef createAVService(platform::RegistryEntry e) override {
        // The result is 0 when the entry is not a display port's AV service or its monitor is not
        // connected and enabled. Any other ref is made under this identity, which also goes with
        // later writes, reads and the release.
        return world_.createAVService(identity_, e);
    }
    // The World answers with a bool, but the platform interface returns nothing, so the answer is
    // dropped here.
    void releaseAVService(platform::AVServiceRef s) override { world_.releaseAVService(identity_, s); }
    platform::IOReturn writeI2C(platform::AVServiceRef s, std::uint32_t chip, std::uint32_t address,
                                const Bytes& bytes) override {
        return world_.writeI2C(identity_, s, chip, address, bytes);
    }
    std::expected<Bytes, platform::IOReturn> readI2C(platform::AVServiceRef s, std::uint32_t chip,
                                                     std::uint32_t offset, std::uint32_t length) override {
        // Carries the identity although it reads, because the service ref was created for a
        // connection; the display queries have no such owner.
        return world_.readI2C(identity_, s, chip, offset, length);
    }

    // PanelBrightness
    std::expected<float, std::int32_t> getBrightness(DisplayID d) const override {
        return world_.getBrightness(d);
    }
    std::int32_t setBrightness(DisplayID d, float level) override {
        // The World takes the identity but does not use it for brightness: the result depends on
        // the display being online and the level being accepted.
        return world_.setBrightness(identity_, d, level);
    }

private:
    // CaptureWorld
    bool capturePreflight() const override { return world_.capturePreflight(); }
    // Preflight passes no identity, but a request names the connection that asks.
    bool captureRequest() override { return world_.captureRequest(identity_); }
    std::expected<platform::ShareableContent, std::string> captureContent() override {
        return world_.captureContent(identity_);
    }
    StreamID createStream(const platform::ContentFilter& filter) override {
        // Streams are made under this identity, and attaching, starting, reading and ending them
        // each send it along with the stream ID.
        return world_.createStream(identity_, filter);
    }
    std::optional<std::string> attachStreamOutput(StreamID stream) override {
        return world_.attachStreamOutput(identity_, stream);
    }
    std::optional<std::string> startStream(StreamID stream) override {
        return world_.startStream(identity_, stream);
    }
    std::expected<world::DisplayScene, std::string> streamScene(StreamID stream) override {
        // Asks for the scene by stream, so the identity goes along; displayScene below asks by
        // display and passes none.
        return world_.streamScene(identity_, stream);
    }
    bool endStream(StreamID stream) override { return world_.endStream(identity_, stream); }
    std::optional<world::DisplayScene> displayScene(DisplayID d) const override {
        return world_.displayScene(d);
    }

    // Not owned. The destructor still uses it, so the World must outlive this connection.
    World& world_;
    Identity identity_;
    // Declared last, so it is built after world_ and identity_, which calls back into this object
    // need. The cast has to be made here: CaptureWorld is a private base, so the conversion is
    // allowed inside this class but not inside make_unique.
    std::unique_ptr<SimulatedCapture> capture_ =
        std::make_unique<SimulatedCapture>(static_cast<CaptureWorld&>(*this));
};

} // namespace veluna::sim
