#include "sim/Client.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/ChildProcess.h"
#include "core/Log.h"
#include "sim/ForwardedCalls.h"

namespace veluna::sim {

using json::Json;

std::expected<std::unique_ptr<Client>, std::string> Client::connect(const std::string& path,
                                                                    std::chrono::milliseconds replyDeadline) {
    auto fd = connectSocket(path);
    if (!fd) return std::unexpected(path + ": " + std::strerror(fd.error()));
    return adopt(*fd, path, replyDeadline);
}

std::expected<std::unique_ptr<Client>, std::string> Client::adopt(int fd, const std::string& path,
                                                                  std::chrono::milliseconds replyDeadline) {
    // Only a server of this user may stand behind the socket.
    auto server = peerCredentials(fd);
    if (!server || server->uid != ::getuid()) {
        ::close(fd);
        return std::unexpected(path + ": the server there runs as another user");
    }
    return std::unique_ptr<Client>(new Client(fd, *server, replyDeadline));
}

Client::Client(int fd, PeerCredentials server, std::chrono::milliseconds replyDeadline)
    : fd_(fd), server_(server), replyDeadline_(replyDeadline) {
    reader_ = std::thread([this] { readLoop(); });
}

Client::~Client() {
    ::shutdown(fd_, SHUT_RDWR);
    reader_.join();
    {
        std::lock_guard lock(eventsMutex_);
        stopping_ = true;
    }
    eventsChanged_.notify_all();
    if (eventThread_.joinable()) eventThread_.join();
    ::close(fd_);
}

bool Client::connected() const {
    std::lock_guard lock(replyMutex_);
    return !broken_;
}

void Client::readLoop() {
    while (auto message = readMessage(fd_)) {
        if (message->is_object() && message->contains("event")) {
            auto event = wire::decode<std::vector<std::uint32_t>>((*message)["event"]);
            if (!event || event->size() != 2) continue;
            {
                std::lock_guard lock(eventsMutex_);
                events_.emplace_back((*event)[0], (*event)[1]);
            }
            eventsChanged_.notify_one();
            continue;
        }
        {
            std::lock_guard lock(replyMutex_);
            reply_ = std::move(*message);
        }
        replyArrived_.notify_all();
    }
    {
        std::lock_guard lock(replyMutex_);
        broken_ = true;
    }
    replyArrived_.notify_all();
}

void Client::eventLoop() {
    std::unique_lock lock(eventsMutex_);
    while (true) {
        eventsChanged_.wait(lock, [&] { return stopping_ || !events_.empty(); });
        if (stopping_) return;
        auto [display, flags] = events_.front();
        events_.pop_front();
        lock.unlock();
        {
            std::lock_guard calls(callbacksMutex_);
            auto snapshot = callbacks_;
            for (const auto& [token, callback] : snapshot)
                if (callbacks_.contains(token)) callback(display, flags);
        }
        lock.lock();
    }
}

std::optional<Json> Client::roundTrip(const Json& request) const {
    std::lock_guard call(callMutex_);
    auto name = request.is_array() && !request.empty() ? request[0].dump() : std::string("?");
    auto bytes = frame(request, kMaxRequest);
    if (!bytes) {
        // Refused before it is sent: this call fails, the connection stays.
        qCWarning(lcDisplay, "a call %s larger than the simulated display system takes", name.c_str());
        return std::nullopt;
    }
    {
        std::lock_guard lock(replyMutex_);
        if (broken_) return std::nullopt;
        reply_.reset();
    }
    // From now on the connection is broken for every caller, not only once the reader has seen
    // the end; the reader ends too and a late reply is never taken for another call's.
    auto lose = [&] {
        broken_ = true;
        ::shutdown(fd_, SHUT_RDWR);
    };
    auto deadline = std::chrono::steady_clock::now() + replyDeadline_;
    if (!writeFrame(fd_, *bytes)) {
        std::lock_guard lock(replyMutex_);
        lose();
        return std::nullopt;
    }
    std::unique_lock lock(replyMutex_);
    if (!replyArrived_.wait_until(lock, deadline, [&] { return reply_.has_value() || broken_; })) {
        lose();
        lock.unlock();
        replyArrived_.notify_all();
        std::fprintf(stderr,
                     "veluna: the simulated display system did not answer within %g s; carrying on "
                     "without it\n",
                     double(replyDeadline_.count()) / 1000);
        return std::nullopt;
    }
    if (!reply_) return std::nullopt;
    Json reply = std::move(*reply_);
    reply_.reset();
    if (!reply.is_object() || !reply.contains("result")) {
        // A broken peer may send anything here; reading the message must not throw.
        auto error = reply.is_object() ? reply.find("error") : reply.end();
        const bool text = error != reply.end() && error->is_string();
        qCWarning(lcDisplay) << "the simulated display system refused a call:"
                             << (text ? error->get_ref<const std::string&>().c_str() : "no result");
        return std::nullopt;
    }
    return std::move(reply["result"]);
}

template <auto member, class... A> auto Client::call(std::string_view name, const A&... arguments) const {
    using C = wire::Call<decltype(member)>;
    using R = typename C::Result;
    typename C::Arguments values{arguments...};
    auto result = roundTrip(wire::encodeArguments(name, values));
    if (!result) return wire::unreachable<R>();
    auto decoded = wire::decode<R>(*result);
    if (!decoded) {
        qCWarning(lcDisplay) << "unreadable reply of the simulated display system:"
                             << decoded.error().describe().c_str();
        return wire::unreachable<R>();
    }
    return std::move(*decoded);
}

#define VELUNA_FORWARD(member, ...) call<&World::member>(#member __VA_OPT__(, ) __VA_ARGS__)

// DisplayServices
std::expected<std::vector<DisplayID>, ErrorCode> Client::onlineDisplayList() const {
    return VELUNA_FORWARD(onlineDisplayList);
}
bool Client::isOnline(DisplayID d) const {
    return VELUNA_FORWARD(isOnline, d);
}
bool Client::isActive(DisplayID d) const {
    return VELUNA_FORWARD(isActive, d);
}
bool Client::isBuiltin(DisplayID d) const {
    return VELUNA_FORWARD(isBuiltin, d);
}
bool Client::isMain(DisplayID d) const {
    return VELUNA_FORWARD(isMain, d);
}
DisplayID Client::mirrorsDisplay(DisplayID d) const {
    return VELUNA_FORWARD(mirrorsDisplay, d);
}
bool Client::isInMirrorSet(DisplayID d) const {
    return VELUNA_FORWARD(isInMirrorSet, d);
}
platform::Rect Client::bounds(DisplayID d) const {
    return VELUNA_FORWARD(bounds, d);
}
std::int64_t Client::pixelsWide(DisplayID d) const {
    return VELUNA_FORWARD(pixelsWide, d);
}
std::int64_t Client::pixelsHigh(DisplayID d) const {
    return VELUNA_FORWARD(pixelsHigh, d);
}
std::optional<platform::DisplayMode> Client::currentMode(DisplayID d) const {
    return VELUNA_FORWARD(currentMode, d);
}
std::optional<std::vector<platform::DisplayMode>> Client::allModes(DisplayID d) const {
    return VELUNA_FORWARD(allModes, d);
}
std::uint32_t Client::vendorNumber(DisplayID d) const {
    return VELUNA_FORWARD(vendorNumber, d);
}
std::uint32_t Client::modelNumber(DisplayID d) const {
    return VELUNA_FORWARD(modelNumber, d);
}
std::uint32_t Client::serialNumber(DisplayID d) const {
    return VELUNA_FORWARD(serialNumber, d);
}
platform::SizeMM Client::screenSize(DisplayID d) const {
    return VELUNA_FORWARD(screenSize, d);
}
double Client::rotation(DisplayID d) const {
    return VELUNA_FORWARD(rotation, d);
}
std::optional<std::string> Client::uuid(DisplayID d) const {
    return VELUNA_FORWARD(uuid, d);
}
std::optional<Bytes> Client::colorSpaceICCData(DisplayID d) const {
    return VELUNA_FORWARD(colorSpaceICCData, d);
}
std::expected<ConfigRef, ErrorCode> Client::beginConfiguration() {
    return VELUNA_FORWARD(beginConfiguration);
}
ErrorCode Client::configureDisplayWithDisplayMode(ConfigRef c, DisplayID d, const platform::DisplayMode& m) {
    return VELUNA_FORWARD(configureMode, c, d, m);
}
ErrorCode Client::configureDisplayOrigin(ConfigRef c, DisplayID d, std::int32_t x, std::int32_t y) {
    return VELUNA_FORWARD(configureOrigin, c, d, x, y);
}
ErrorCode Client::configureDisplayMirrorOfDisplay(ConfigRef c, DisplayID d, DisplayID master) {
    return VELUNA_FORWARD(configureMirror, c, d, master);
}
ErrorCode Client::completeConfiguration(ConfigRef c, platform::ConfigureOption option) {
    return VELUNA_FORWARD(completeConfiguration, c, option);
}
ErrorCode Client::cancelConfiguration(ConfigRef c) {
    return VELUNA_FORWARD(cancelConfiguration, c);
}

platform::CallbackToken Client::registerReconfigurationCallback(platform::ReconfigurationCallback cb) {
    std::lock_guard lock(callbacksMutex_);
    if (!subscribed_) {
        // One subscription per connection; the callbacks of this process share it.
        if (!roundTrip(Json::array({"subscribe"}))) return 0;
        subscribed_ = true;
        eventThread_ = std::thread([this] { eventLoop(); });
    }
    auto token = nextCallback_++;
    callbacks_[token] = std::move(cb);
    return token;
}

void Client::removeReconfigurationCallback(platform::CallbackToken t) {
    std::lock_guard lock(callbacksMutex_); // waits for a callback that is running
    callbacks_.erase(t);
}

// Screens
std::vector<platform::Screen> Client::screens() const {
    return VELUNA_FORWARD(screens);
}

// VirtualDisplays
std::optional<DisplayID> Client::createVirtualDisplay(const platform::VirtualDisplayDescriptor& d) {
    return VELUNA_FORWARD(createVirtualDisplay, d);
}
bool Client::applySettings(DisplayID d, const platform::VirtualDisplaySettings& s) {
    return VELUNA_FORWARD(applySettings, d, s);
}
bool Client::removeVirtualDisplay(DisplayID d) {
    return VELUNA_FORWARD(removeVirtualDisplay, d);
}

// OutputFormats
std::expected<std::int32_t, ErrorCode> Client::outputModeCount(DisplayID d, std::int32_t mode) const {
    return VELUNA_FORWARD(outputModeCount, d, mode);
}
std::expected<platform::OutputModes, ErrorCode> Client::outputModes(DisplayID d, std::int32_t mode,
                                                                    std::int32_t capacity) const {
    return VELUNA_FORWARD(outputModes, d, mode, capacity);
}
ErrorCode Client::configureOutputMode(ConfigRef c, DisplayID d, const platform::OutputFormat& f) {
    return VELUNA_FORWARD(configureOutputMode, c, d, f);
}

// ColorProfiles
std::optional<platform::DisplayProfiles> Client::deviceInfo(const std::string& uuid) const {
    return VELUNA_FORWARD(deviceInfo, uuid);
}
bool Client::setCustomProfiles(const std::string& uuid,
                               const std::map<std::string, std::optional<std::string>>& profiles) {
    return VELUNA_FORWARD(setCustomProfiles, uuid, profiles);
}
std::optional<Bytes> Client::displayProfileData(DisplayID d) const {
    return VELUNA_FORWARD(displayProfileData, d);
}

// DisplayList
std::expected<std::vector<DisplayID>, ErrorCode> Client::displayList(std::size_t maximum) const {
    return VELUNA_FORWARD(displayList, maximum);
}
ErrorCode Client::configureDisplayEnabled(ConfigRef c, DisplayID d, bool enabled) {
    return VELUNA_FORWARD(configureEnabled, c, d, enabled);
}

// AudioObjects
std::expected<bool, platform::OSStatus>
Client::isPropertySettable(platform::AudioObjectID o, const platform::AudioPropertyAddress& a) const {
    return VELUNA_FORWARD(isPropertySettable, o, a);
}
std::expected<Bytes, platform::OSStatus> Client::propertyData(platform::AudioObjectID o,
                                                              const platform::AudioPropertyAddress& a) const {
    return VELUNA_FORWARD(propertyData, o, a);
}
platform::OSStatus Client::setPropertyData(platform::AudioObjectID o, const platform::AudioPropertyAddress& a,
                                           const Bytes& data) {
    return VELUNA_FORWARD(setPropertyData, o, a, data);
}

// Appearance, ColorAdaptation, DisplayPanels
bool Client::darkAppearance() const {
    return VELUNA_FORWARD(darkAppearance);
}
bool Client::setDarkAppearance(bool dark) {
    return VELUNA_FORWARD(setDarkAppearance, dark);
}
platform::AdaptationState Client::adaptation(platform::Adaptation which) const {
    return VELUNA_FORWARD(adaptation, which);
}
bool Client::setAdaptation(platform::Adaptation which, bool on) {
    return VELUNA_FORWARD(setAdaptation, which, on);
}
std::optional<platform::PanelState> Client::displayPanel(DisplayID d) const {
    return VELUNA_FORWARD(displayPanel, d);
}
bool Client::setPreferHDRModes(DisplayID d, bool on) {
    return VELUNA_FORWARD(setPreferHDRModes, d, on);
}
bool Client::setPanelOrientation(DisplayID d, std::int32_t degrees) {
    return VELUNA_FORWARD(setPanelOrientation, d, degrees);
}
std::vector<LibrarySpec> Client::libraries() const {
    return VELUNA_FORWARD(libraries);
}

// MonitorBus
std::vector<platform::RegistryEntry> Client::matchingServices(const std::string& className) const {
    return VELUNA_FORWARD(matchingServices, className);
}
std::optional<std::string> Client::property(platform::RegistryEntry e, const std::string& key) const {
    return VELUNA_FORWARD(registryProperty, e, key);
}
std::optional<std::string> Client::path(platform::RegistryEntry e, const std::string& plane) const {
    return VELUNA_FORWARD(registryPath, e, plane);
}
platform::AVServiceRef Client::createAVService(platform::RegistryEntry e) {
    return VELUNA_FORWARD(createAVService, e);
}
void Client::releaseAVService(platform::AVServiceRef s) {
    VELUNA_FORWARD(releaseAVService, s);
}
platform::IOReturn Client::writeI2C(platform::AVServiceRef s, std::uint32_t chip, std::uint32_t address,
                                    const Bytes& bytes) {
    return VELUNA_FORWARD(writeI2C, s, chip, address, bytes);
}
std::expected<Bytes, platform::IOReturn> Client::readI2C(platform::AVServiceRef s, std::uint32_t chip,
                                                         std::uint32_t offset, std::uint32_t length) {
    return VELUNA_FORWARD(readI2C, s, chip, offset, length);
}

// PanelBrightness
std::expected<float, std::int32_t> Client::getBrightness(DisplayID d) const {
    return VELUNA_FORWARD(getBrightness, d);
}
std::int32_t Client::setBrightness(DisplayID d, float level) {
    return VELUNA_FORWARD(setBrightness, d, level);
}

#undef VELUNA_FORWARD

// ---------------------------------------------------------------- starting the shared server

namespace {

constexpr auto kStartTimeout = std::chrono::seconds(5);
constexpr std::string_view kReady = "velunasim: serving";

// Starts the server detached (its own session, not our child, no descriptor of ours) and waits for
// its first line: the announcement that it listens, or why it could not.
std::expected<void, std::string> launchServer(const SharedWorld& where) {
    std::vector<std::string> args{where.serverExecutable, "--socket", where.socketPath};
    if (where.worldFile) args.insert(args.end(), {"--world", *where.worldFile});
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int status[2];
    if (::pipe2(status, O_CLOEXEC) != 0) return std::unexpected(std::string("pipe: ") + std::strerror(errno));
    int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    pid_t first = ::fork();
    if (first == 0) {
        // Only async-signal-safe calls between fork and exec.
        ::setsid();
        pid_t second = ::fork();
        if (second != 0) ::_exit(second < 0 ? 1 : 0);
        ::dup2(null, STDIN_FILENO);
        ::dup2(status[1], STDOUT_FILENO);
        ::dup2(status[1], STDERR_FILENO);
        ::close_range(3, ~0U, 0);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(status[1]);
    if (null >= 0) ::close(null);
    if (first < 0) {
        ::close(status[0]);
        return std::unexpected(std::string("fork: ") + std::strerror(errno));
    }
    while (::waitpid(first, nullptr, 0) < 0 && errno == EINTR) {
    }

    std::string said;
    auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (said.find('\n') == std::string::npos && said.size() < 4096) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{status[0], POLLIN, 0};
        int ready = ::poll(&p, 1, int(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char buffer[512];
        ssize_t n = ::read(status[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        said.append(buffer, std::size_t(n));
    }
    ::close(status[0]);
    if (said.starts_with(kReady)) return {};
    while (!said.empty() && (said.back() == '\n' || said.back() == ' '))
        said.pop_back();
    if (said.empty()) said = where.serverExecutable + " did not start";
    return std::unexpected(said);
}

} // namespace

std::expected<SharedWorld, std::string> SharedWorld::fromEnvironment() {
    SharedWorld where;
    auto path = sim::socketPath();
    if (!path) return std::unexpected(path.error());
    where.socketPath = *path;
    auto own = ChildProcess::ownExecutable();
    if (!own) return std::unexpected("cannot find this program's own executable");
    where.serverExecutable = own->substr(0, own->rfind('/') + 1) + "velunasim";
    if (const char* world = std::getenv(kWorldVariable); world && *world) where.worldFile = world;
    return where;
}

std::expected<std::unique_ptr<Client>, std::string> connectPlatform(const SharedWorld& where) {
    auto unreachable = [](int e) { return e == ENOENT || e == ECONNREFUSED; };
    auto fd = connectSocket(where.socketPath);
    if (fd) return Client::adopt(*fd, where.socketPath);
    if (!unreachable(fd.error())) return std::unexpected(where.socketPath + ": " + std::strerror(fd.error()));
    // Processes starting at the same time take turns here; the first starts the server and the
    // others find it running.
    std::string lockPath = where.socketPath + ".lock";
    int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock < 0) return std::unexpected(lockPath + ": " + std::strerror(errno));
    while (::flock(lock, LOCK_EX) != 0 && errno == EINTR) {
    }
    auto client = Client::connect(where.socketPath);
    if (!client) {
        if (auto started = launchServer(where); !started)
            client = std::unexpected(started.error());
        else
            client = Client::connect(where.socketPath);
    }
    ::close(lock); // releases the lock
    return client;
}

std::expected<std::unique_ptr<Client>, std::string> connectPlatform() {
    auto where = SharedWorld::fromEnvironment();
    if (!where) return std::unexpected(where.error());
    return connectPlatform(*where);
}

} // namespace veluna::sim
