#pragma once
// The simulated Mac's display system: one state with the rules of the real one, reached by
// several process identities. In-process, `connect()` gives each identity an object that
// implements the platform interfaces; destroying it is that process ending: its app-only changes
// are undone and its virtual displays removed (their mirrors unmirrored).
//
// Every call of the interfaces is also a World member taking the identity first and plain values
// after it, so that a server can forward calls from its clients one to one.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "sim/IccProfile.h"
#include "sim/WorldFile.h"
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
    };

    explicit World(WorldSpec spec, Options options);
    explicit World(WorldSpec spec) : World(std::move(spec), Options{}) {}
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static std::unique_ptr<World> builtin() { return std::make_unique<World>(defaultWorld()); }
    // A clear error naming the file and the field when the file is not a valid world.
    static std::expected<std::unique_ptr<World>, std::string> load(const std::string& path);

    class Connection;
    // Every connection must end before the world does.
    std::unique_ptr<Connection> connect(std::string name = {});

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
    std::optional<platform::Bytes> colorSpaceICCData(DisplayID d) const;
    std::vector<platform::Screen> screens() const;
    std::expected<std::vector<DisplayID>, ErrorCode> displayList(std::size_t maximum) const;
    std::expected<std::int32_t, ErrorCode> outputModeCount(DisplayID d, std::int32_t ioModeID) const;
    std::expected<platform::OutputModes, ErrorCode> outputModes(DisplayID d, std::int32_t ioModeID,
                                                                std::int32_t capacity) const;
    std::optional<platform::DisplayProfiles> deviceInfo(const std::string& uuid) const;
    std::optional<platform::Bytes> displayProfileData(DisplayID d) const;

    // ---- Calls made by one identity ----
    std::expected<ConfigRef, ErrorCode> beginConfiguration(Identity who);
    ErrorCode configureMode(Identity who, ConfigRef c, DisplayID d, const platform::DisplayMode& mode);
    ErrorCode configureOrigin(Identity who, ConfigRef c, DisplayID d, std::int32_t x, std::int32_t y);
    ErrorCode configureMirror(Identity who, ConfigRef c, DisplayID d, DisplayID master);
    ErrorCode configureEnabled(Identity who, ConfigRef c, DisplayID d, bool enabled);
    ErrorCode configureOutputMode(Identity who, ConfigRef c, DisplayID d,
                                  const platform::OutputFormat& format);
    ErrorCode completeConfiguration(Identity who, ConfigRef c, platform::ConfigureOption option);
    ErrorCode cancelConfiguration(Identity who, ConfigRef c);
    platform::CallbackToken registerCallback(Identity who, platform::ReconfigurationCallback callback);
    void removeCallback(Identity who, platform::CallbackToken token);
    std::optional<DisplayID> createVirtualDisplay(Identity who, const platform::VirtualDisplayDescriptor& d);
    bool applySettings(Identity who, DisplayID d, const platform::VirtualDisplaySettings& settings);
    bool removeVirtualDisplay(Identity who, DisplayID d);
    bool setCustomProfiles(Identity who, const std::string& uuid,
                           const std::map<std::string, std::optional<std::string>>& profiles);
    // The identity ended: undo its app-only changes, remove its virtual displays.
    void disconnect(Identity who);

    // ---- Fault injection and world events (tests) ----
    enum class Step { onlineList, begin, configure, complete };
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
    // Waits until every event raised so far has been delivered (not from a callback).
    void flushEvents();

    // A virtual display's UUID: a function of vendor, product and serial.
    static std::string virtualUUID(std::uint32_t vendor, std::uint32_t product, std::uint32_t serial);

private:
    struct Display {
        DisplayID id = 0;
        std::string uuid, name;
        std::uint32_t vendor = 0, model = 0, serial = 0;
        bool builtin = false;
        platform::SizeMM mm;
        std::vector<platform::DisplayMode> modes;
        std::optional<std::int32_t> currentMode;
        std::int32_t x = 0, y = 0;
        DisplayID mirrorOf = 0;
        bool connected = true, enabled = true;
        double rotation = 0;
        std::vector<platform::OutputFormat> formats;
        std::int32_t activeFormat = -1;
        std::optional<Identity> owner; // virtual displays only
        std::uint32_t maxPixelsWide = 0, maxPixelsHigh = 0;
        platform::Bytes factoryICC; // empty: no profile
        bool colorSpaceICC = true;  // false: the colour space gives no ICC data, the profile still does
    };
    struct Change {
        enum Kind { setMode, setOrigin, setMirror, setEnabled, setFormat } kind;
        DisplayID display = 0;
        platform::DisplayMode mode{};
        std::int32_t x = 0, y = 0;
        DisplayID master = 0;
        bool on = false;
        platform::OutputFormat format{};
    };
    struct Transaction {
        Identity owner = 0;
        std::vector<Change> steps;
    };
    // What an identity's app-only changes replaced, per display UUID.
    struct Saved {
        std::optional<std::optional<std::int32_t>> mode;
        std::optional<std::pair<std::int32_t, std::int32_t>> origin;
        std::optional<std::int32_t> format;
    };
    using Flags = std::map<DisplayID, std::uint32_t>;
    struct PendingPower {
        std::string uuid;
        bool on = false;
        std::chrono::steady_clock::time_point due{};
    };

    static platform::DisplayProfiles registration(const Display& d);
    Display* find(DisplayID d);
    const Display* find(DisplayID d) const;
    Display* findUUID(const std::string& uuid);
    const Display* online(DisplayID d) const;
    const platform::DisplayMode* current(const Display& d) const;
    platform::Rect boundsOf(const Display& d) const;
    bool takeFault(Step step, ErrorCode& code);
    ErrorCode addStep(Identity who, ConfigRef c, Change step);
    ErrorCode check(const Change& step) const;
    void unmirrorFrom(DisplayID master, Flags& flags);
    void forget(const std::string& uuid);
    void normalise(Flags& flags, const std::set<DisplayID>& placedAtZero);
    void raise(const Flags& flags);
    void landPower(const std::string& uuid, bool on, Flags& flags);
    DisplayID freshID() { return nextID_++; }

    // Event delivery and delayed power landings run on one thread of the world.
    void deliveryLoop();
    void powerScheduleChanged();

    mutable std::mutex mutex_; // the state below
    std::vector<Display> displays_;
    DisplayID main_ = 0;
    DisplayID nextID_ = 1;
    std::uint64_t nextToken_ = 1;
    Identity nextIdentity_ = 1;
    bool asleep_ = false;
    std::map<std::uint64_t, Transaction> transactions_;
    std::map<Identity, std::map<std::string, Saved>> appOnly_;
    std::map<Step, std::pair<ErrorCode, int>> faults_;
    std::set<std::string> notSticking_;
    bool refuseCreation_ = false, refuseSettings_ = false, holdPower_ = false;
    std::set<std::string> refuseProfiles_; // "" = every display
    // Monitor UUID -> the virtual display UUID it was last mirrored onto. When that virtual
    // display appears again the monitor mirrors it at once, as the real system restores a
    // remembered mirror; ending the mirror explicitly forgets it.
    std::map<std::string, std::string> rememberedMirrors_;
    std::vector<PendingPower> pendingPower_;
    std::map<std::string, platform::DisplayProfiles> profiles_;
    std::map<std::string, platform::Bytes> customICC_;
    Options options_;

    std::mutex queueMutex_; // the delivery queue
    std::condition_variable queueChanged_;
    std::deque<std::vector<std::pair<DisplayID, std::uint32_t>>> queue_;
    bool delivering_ = false, stopping_ = false, powerChanged_ = false;

    std::recursive_mutex callbacksMutex_; // held while callbacks run
    std::map<platform::CallbackToken, std::pair<Identity, platform::ReconfigurationCallback>> callbacks_;
    platform::CallbackToken nextCallback_ = 1;

    std::thread thread_;
};

// One process's view of the world; it implements every platform interface.
class World::Connection final : public platform::AllServices {
public:
    Connection(World& world, Identity identity, std::string name)
        : world_(world), identity_(identity), name_(std::move(name)) {}
    ~Connection() override { world_.disconnect(identity_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Identity identity() const { return identity_; }
    const std::string& name() const { return name_; }

    // DisplayServices
    std::expected<std::vector<DisplayID>, ErrorCode> onlineDisplayList() const override {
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
    std::optional<platform::Bytes> colorSpaceICCData(DisplayID d) const override {
        return world_.colorSpaceICCData(d);
    }
    std::expected<ConfigRef, ErrorCode> beginConfiguration() override {
        return world_.beginConfiguration(identity_);
    }
    ErrorCode configureDisplayWithDisplayMode(ConfigRef c, DisplayID d,
                                              const platform::DisplayMode& m) override {
        return world_.configureMode(identity_, c, d, m);
    }
    ErrorCode configureDisplayOrigin(ConfigRef c, DisplayID d, std::int32_t x, std::int32_t y) override {
        return world_.configureOrigin(identity_, c, d, x, y);
    }
    ErrorCode configureDisplayMirrorOfDisplay(ConfigRef c, DisplayID d, DisplayID master) override {
        return world_.configureMirror(identity_, c, d, master);
    }
    ErrorCode completeConfiguration(ConfigRef c, platform::ConfigureOption option) override {
        return world_.completeConfiguration(identity_, c, option);
    }
    ErrorCode cancelConfiguration(ConfigRef c) override { return world_.cancelConfiguration(identity_, c); }
    platform::CallbackToken registerReconfigurationCallback(platform::ReconfigurationCallback cb) override {
        return world_.registerCallback(identity_, std::move(cb));
    }
    void removeReconfigurationCallback(platform::CallbackToken t) override {
        world_.removeCallback(identity_, t);
    }

    // Screens
    std::vector<platform::Screen> screens() const override { return world_.screens(); }

    // VirtualDisplays
    std::optional<DisplayID> createVirtualDisplay(const platform::VirtualDisplayDescriptor& d) override {
        return world_.createVirtualDisplay(identity_, d);
    }
    bool applySettings(DisplayID d, const platform::VirtualDisplaySettings& s) override {
        return world_.applySettings(identity_, d, s);
    }
    bool removeVirtualDisplay(DisplayID d) override { return world_.removeVirtualDisplay(identity_, d); }

    // OutputFormats
    std::expected<std::int32_t, ErrorCode> outputModeCount(DisplayID d, std::int32_t mode) const override {
        return world_.outputModeCount(d, mode);
    }
    std::expected<platform::OutputModes, ErrorCode> outputModes(DisplayID d, std::int32_t mode,
                                                                std::int32_t capacity) const override {
        return world_.outputModes(d, mode, capacity);
    }
    ErrorCode configureOutputMode(ConfigRef c, DisplayID d, const platform::OutputFormat& f) override {
        return world_.configureOutputMode(identity_, c, d, f);
    }

    // ColorProfiles
    std::optional<platform::DisplayProfiles> deviceInfo(const std::string& uuid) const override {
        return world_.deviceInfo(uuid);
    }
    bool setCustomProfiles(const std::string& uuid,
                           const std::map<std::string, std::optional<std::string>>& profiles) override {
        return world_.setCustomProfiles(identity_, uuid, profiles);
    }
    std::optional<platform::Bytes> displayProfileData(DisplayID d) const override {
        return world_.displayProfileData(d);
    }

    // DisplayList
    std::expected<std::vector<DisplayID>, ErrorCode> displayList(std::size_t maximum) const override {
        return world_.displayList(maximum);
    }
    ErrorCode configureDisplayEnabled(ConfigRef c, DisplayID d, bool enabled) override {
        return world_.configureEnabled(identity_, c, d, enabled);
    }

private:
    World& world_;
    Identity identity_;
    std::string name_;
};

} // namespace veluna::sim
