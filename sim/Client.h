#pragma once
// One process's connection to the world's server, behind the same platform interfaces as the
// in-process world: engine code cannot tell the two apart.
//
// Calls are synchronous round trips, one at a time. A reader thread routes each reply to its
// caller and hands reconfiguration events to an event thread, which runs the callbacks (they only
// queue work). When the server is gone every call fails with the platform's failure values
// (kErrorInvalidConnection, false, none, empty) instead of hanging. A server that does not answer
// within the reply deadline counts as gone from then on: a stopped server holds no process.
//
// A lost connection can be replaced (`reconnect` on a worker, then `resume`): the platform
// objects, the callbacks and their subscription stay, and the server's instance tells whether the
// new connection reaches the same world or one started again.
//
// Once subscribed to events, the facts of a display that change only with a reconfiguration event
// for it (its UUID, vendor, model and serial numbers, built-in flag and mode list) are kept from
// their first answer until the next event for that display. The reader thread forgets them as the
// event arrives, before any callback hears of it, and an answer that crossed an event on the way
// is not kept: a caller that has heard of an event reads the facts anew.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "core/Json.h"
#include "sim/CaptureWorld.h"
#include "sim/SimulatedCapture.h"
#include "sim/World.h"
#include "sim/wire/ForwardedCalls.h"
#include "sim/wire/Socket.h"
#include "sim/world/CallbackList.h"

namespace veluna::sim {

class Client final : public platform::AllServices, public platform::DisplayConnection, private CaptureWorld {
public:
    // How a client reaches its server again: a connected socket, or why there is none.
    using Dialer = std::function<std::expected<int, std::string>()>;

    // Connects to the server at `path`; fails when none answers there or it runs as another user.
    static std::expected<std::unique_ptr<Client>, std::string>
    connect(const std::string& path, std::chrono::milliseconds replyDeadline = kReplyDeadline);
    // The same over a socket already connected to `path`.
    static std::expected<std::unique_ptr<Client>, std::string>
    adopt(int fd, const std::string& path, std::chrono::milliseconds replyDeadline = kReplyDeadline);
    // A second connection of this process to the same server, with the same identity (what this
    // process owns stays until both have closed), for a thread whose calls must not wait for this
    // connection's. It makes no subscription and keeps no facts.
    std::expected<std::unique_ptr<Client>, std::string> companion() const;
    // Closing the connection ends this process's identity in the world (with its last connection).
    ~Client() override;
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Whether the server speaks this build's calls (a server left running from another build
    // answers calls of other names or shapes), and which server it is, so that a reconnection
    // tells the same one from another.
    std::expected<void, std::string> checkProtocol();
    // False once the server has gone away (until a new connection is resumed).
    bool connected() const override;
    pid_t serverPid() const;
    // How `reconnect` reaches the server; by default the socket at the path this client was
    // made for.
    void setDialer(Dialer dialer);
    // Every service, this connection included.
    platform::Platform platform() {
        auto p = AllServices::platform();
        p.connection = this;
        p.capture = capture_.get();
        p.screenContent = capture_.get();
        return p;
    }

    // DisplayConnection
    void observeLoss(std::function<void()> handler) override;
    bool reconnect() override;
    Resumed resume() override;

    // Round trips made so far (for the benchmarks and the tests of what is kept).
    std::uint64_t roundTrips() const { return roundTrips_.load(std::memory_order_relaxed); }

    // DisplayServices
    std::expected<std::vector<DisplayID>, ErrorCode> onlineDisplayList() const override;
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
    std::expected<ConfigRef, ErrorCode> beginConfiguration() override;
    ErrorCode configureDisplayWithDisplayMode(ConfigRef c, DisplayID d,
                                              const platform::DisplayMode& m) override;
    ErrorCode configureDisplayOrigin(ConfigRef c, DisplayID d, std::int32_t x, std::int32_t y) override;
    ErrorCode configureDisplayMirrorOfDisplay(ConfigRef c, DisplayID d, DisplayID master) override;
    ErrorCode completeConfiguration(ConfigRef c, platform::ConfigureOption option) override;
    ErrorCode cancelConfiguration(ConfigRef c) override;
    platform::CallbackToken registerReconfigurationCallback(platform::ReconfigurationCallback cb) override;
    void removeReconfigurationCallback(platform::CallbackToken t) override;

    // Screens
    std::vector<platform::Screen> screens() const override;

    // VirtualDisplays
    std::optional<DisplayID> createVirtualDisplay(const platform::VirtualDisplayDescriptor& d) override;
    bool applySettings(DisplayID d, const platform::VirtualDisplaySettings& s) override;
    bool removeVirtualDisplay(DisplayID d) override;

    // OutputFormats
    std::expected<std::int32_t, ErrorCode> outputModeCount(DisplayID d, std::int32_t mode) const override;
    std::expected<platform::OutputModes, ErrorCode> outputModes(DisplayID d, std::int32_t mode,
                                                                std::int32_t capacity) const override;
    ErrorCode configureOutputMode(ConfigRef c, DisplayID d, const platform::OutputFormat& f) override;

    // ColorProfiles
    std::optional<platform::DisplayProfiles> deviceInfo(const std::string& uuid) const override;
    bool setCustomProfiles(const std::string& uuid,
                           const std::map<std::string, std::optional<std::string>>& profiles) override;
    std::optional<Bytes> displayProfileData(DisplayID d) const override;

    // DisplayList
    std::expected<std::vector<DisplayID>, ErrorCode> displayList(std::size_t maximum) const override;
    ErrorCode configureDisplayEnabled(ConfigRef c, DisplayID d, bool enabled) override;

    // AudioObjects
    std::expected<bool, platform::OSStatus>
    isPropertySettable(platform::AudioObjectID o, const platform::AudioPropertyAddress& a) const override;
    std::expected<Bytes, platform::OSStatus>
    propertyData(platform::AudioObjectID o, const platform::AudioPropertyAddress& a) const override;
    platform::OSStatus setPropertyData(platform::AudioObjectID o, const platform::AudioPropertyAddress& a,
                                       const Bytes& data) override;

    // Appearance, ColorAdaptation, DisplayPanels
    bool darkAppearance() const override;
    bool setDarkAppearance(bool dark) override;
    bool reduceMotion() const override;
    // SystemInfo
    std::string operatingSystemVersion() const override;
    platform::AdaptationState adaptation(platform::Adaptation which) const override;
    bool setAdaptation(platform::Adaptation which, bool on) override;
    std::optional<platform::PanelState> displayPanel(DisplayID d) const override;
    bool setPreferHDRModes(DisplayID d, bool on) override;
    bool setPanelOrientation(DisplayID d, std::int32_t degrees) override;

    // What this process's object runtime offers (the world's description).
    std::vector<LibraryDescription> libraries() const;
    // MonitorBus
    std::vector<platform::RegistryEntry> matchingServices(const std::string& className) const override;
    std::optional<std::string> property(platform::RegistryEntry e, const std::string& key) const override;
    std::optional<std::string> path(platform::RegistryEntry e, const std::string& plane) const override;
    platform::AVServiceRef createAVService(platform::RegistryEntry e) override;
    void releaseAVService(platform::AVServiceRef s) override;
    platform::IOReturn writeI2C(platform::AVServiceRef s, std::uint32_t chip, std::uint32_t address,
                                const Bytes& bytes) override;
    std::expected<Bytes, platform::IOReturn> readI2C(platform::AVServiceRef s, std::uint32_t chip,
                                                     std::uint32_t offset, std::uint32_t length) override;

    // PanelBrightness
    std::expected<float, std::int32_t> getBrightness(DisplayID d) const override;
    std::int32_t setBrightness(DisplayID d, float level) override;

private:
    // CaptureWorld
    bool capturePreflight() const override;
    bool captureRequest() override;
    std::expected<platform::ShareableContent, std::string> captureContent() override;
    StreamID createStream(const platform::ContentFilter& filter) override;
    std::optional<std::string> attachStreamOutput(StreamID stream) override;
    std::optional<std::string> startStream(StreamID stream) override;
    std::expected<world::DisplayScene, std::string> streamScene(StreamID stream) override;
    bool endStream(StreamID stream) override;
    std::optional<world::DisplayScene> displayScene(DisplayID d) const override;

    struct Link; // one connection to a server: its socket, reader thread and reply
    Client(std::unique_ptr<Link> link, std::string path, std::chrono::milliseconds replyDeadline,
           Dialer dialer);
    // A connection over the socket (closed on failure) when a server of this user is behind it.
    static std::expected<std::unique_ptr<Link>, std::string> open(int fd, const std::string& path);
    void startReading(Link& link);
    // What is kept of each display, and since which event (`generation`): only an answer asked
    // for in the same generation is kept. A display's entry goes with its removal; `removals_`
    // counts those, so that an answer crossing one is not kept either.
    struct DisplayFacts {
        std::uint64_t generation = 0;
        std::optional<std::optional<std::string>> uuid;
        std::optional<std::uint32_t> vendor, model, serial;
        std::optional<bool> builtin;
        std::optional<std::optional<std::vector<platform::DisplayMode>>> modes;
    };
    template <auto member, class... A> auto call(std::string_view name, const A&... arguments) const;
    // The decoded result; none when the call failed.
    template <auto member, class... A>
    auto ask(std::string_view name, const A&... arguments) const
        -> std::optional<typename wire::Call<decltype(member)>::Result>;
    // A fact of display `d` that only an event for it changes: the kept answer, else the call's
    // (kept unless an event for `d` arrived while it was on the way).
    template <auto member, class T>
    T remembered(std::string_view name, DisplayID d, std::optional<T> DisplayFacts::*fact) const;
    void forgetFacts(DisplayID d, std::uint32_t flags);
    // The reply's result; none when the server is gone or refused the call.
    std::optional<json::Json> roundTrip(const json::Json& request) const;
    // The same on one connection, for one caller at a time.
    std::optional<json::Json> exchange(Link& link, const json::Json& request) const;
    // The protocol and instance of the server behind the connection.
    std::expected<void, std::string> handshake(Link& link) const;
    // From now on the connection fails every call; the loss observer hears of the current one.
    void lose(Link& link, bool unanswered) const;
    void readLoop(Link& link);
    void eventLoop();

    std::string path_; // where the server was reached, for a companion connection
    std::chrono::milliseconds replyDeadline_;

    mutable std::mutex callMutex_; // one round trip at a time; held to replace the connection
    mutable std::mutex linkMutex_; // link_, dialer_, lossHandler_
    std::unique_ptr<Link> link_;
    Dialer dialer_;
    std::function<void()> lossHandler_;
    std::mutex stagedMutex_;
    std::unique_ptr<Link> staged_; // readied by `reconnect`, put in place by `resume`

    std::mutex eventsMutex_;
    std::condition_variable eventsChanged_;
    std::deque<std::pair<DisplayID, std::uint32_t>> events_;
    bool stopping_ = false;

    std::recursive_mutex callbacksMutex_; // held while callbacks run
    // The callbacks are all this process's: the list's one owner.
    static constexpr world::Identity kThisProcess = 0;
    world::CallbackList callbacks_;
    std::atomic<bool> wantsEvents_ = false; // a callback was registered: every connection subscribes

    mutable std::mutex factsMutex_;
    mutable std::map<DisplayID, DisplayFacts> facts_;
    std::uint64_t eventCount_ = 0, removals_ = 0;
    mutable bool keeping_ = false; // subscribed and connected; a loss, seen by any caller, ends it
    mutable std::atomic<std::uint64_t> roundTrips_{0};

    std::thread eventThread_;
    // Ends first, while the connection still answers its last request.
    std::unique_ptr<SimulatedCapture> capture_ =
        std::make_unique<SimulatedCapture>(static_cast<CaptureWorld&>(*this));
};

} // namespace veluna::sim
