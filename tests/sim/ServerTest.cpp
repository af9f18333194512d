#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/resource.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/ChildProcess.h"
#include "sim/IccProfile.h"
#include "sim/SharedWorld.h"
#include "sim/wire/Socket.h"
#include "support/PrivateWorld.h"

using namespace veluna;
using namespace veluna::platform;
using veluna::sim::Client;
using veluna::sim::World;
using namespace std::chrono_literals;

namespace {

class ServedWorld : public ::testing::Test {
protected:
    // Serves the same world again, with other limits.
    void restart(sim::Server::Options options) { served.serve(options); }
    int raw() { return sim::connectSocket(socket).value(); }
    std::unique_ptr<Client> connect(std::chrono::milliseconds replyDeadline = sim::kReplyDeadline) {
        auto c = Client::connect(socket, replyDeadline);
        if (!c) ADD_FAILURE() << c.error();
        return c ? std::move(*c) : nullptr;
    }

    test::PrivateWorld served;
    const std::string socket = served.socket();
    sim::World* const world = &served.world();
};

std::string frame(const std::string& body) {
    std::string f(4, '\0');
    for (int i = 0; i < 4; ++i)
        f[std::size_t(i)] = char((body.size() >> (8 * i)) & 0xFF);
    return f + body;
}
void send(int fd, const std::string& bytes) {
    ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}
// True when the server closes the connection (within a bound far beyond any of its deadlines)
// without sending anything.
bool closedByServer(int fd) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 20000) != 1) return false;
    char byte;
    return ::recv(fd, &byte, 1, 0) <= 0;
}

// Waits (bounded) until the client has seen its server go.
bool lostSoon(const Client& client) {
    for (auto until = std::chrono::steady_clock::now() + 10s;
         client.connected() && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(1ms);
    return !client.connected();
}

// Counts the events a client receives and lets a test wait for them.
struct EventLog {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::pair<DisplayID, std::uint32_t>> events;
    ReconfigurationCallback callback() {
        return [this](DisplayID d, std::uint32_t flags) {
            std::lock_guard lock(mutex);
            events.emplace_back(d, flags);
            arrived.notify_all();
        };
    }
    bool waitFor(DisplayID d, std::uint32_t flag) {
        std::unique_lock lock(mutex);
        return arrived.wait_for(lock, 10s, [&] {
            return std::any_of(events.begin(), events.end(),
                               [&](const auto& e) { return e.first == d && (e.second & flag); });
        });
    }
};

TEST_F(ServedWorld, ClientAnswersEveryQueryAsTheWorldDoes) {
    auto client = connect();
    ASSERT_TRUE(client);
    auto local = world->connect();
    DisplayServices& a = *client;
    DisplayServices& b = *local;
    EXPECT_EQ(a.onlineDisplayList(), b.onlineDisplayList());
    EXPECT_EQ(client->displayList(2), local->displayList(2));
    EXPECT_EQ(client->screens(), local->screens());
    for (DisplayID d : {1u, 2u, 3u, 99u}) {
        SCOPED_TRACE(d);
        EXPECT_EQ(a.isOnline(d), b.isOnline(d));
        EXPECT_EQ(a.isActive(d), b.isActive(d));
        EXPECT_EQ(a.isBuiltin(d), b.isBuiltin(d));
        EXPECT_EQ(a.isMain(d), b.isMain(d));
        EXPECT_EQ(a.mirrorsDisplay(d), b.mirrorsDisplay(d));
        EXPECT_EQ(a.isInMirrorSet(d), b.isInMirrorSet(d));
        EXPECT_TRUE(a.bounds(d) == b.bounds(d));
        EXPECT_EQ(a.pixelsWide(d), b.pixelsWide(d));
        EXPECT_EQ(a.pixelsHigh(d), b.pixelsHigh(d));
        EXPECT_TRUE(a.currentMode(d) == b.currentMode(d));
        EXPECT_TRUE(a.allModes(d) == b.allModes(d));
        EXPECT_EQ(a.vendorNumber(d), b.vendorNumber(d));
        EXPECT_EQ(a.modelNumber(d), b.modelNumber(d));
        EXPECT_EQ(a.serialNumber(d), b.serialNumber(d));
        EXPECT_TRUE(a.screenSize(d) == b.screenSize(d));
        EXPECT_EQ(a.rotation(d), b.rotation(d));
        EXPECT_EQ(a.uuid(d), b.uuid(d));
        EXPECT_EQ(a.colorSpaceICCData(d), b.colorSpaceICCData(d));
        EXPECT_EQ(client->displayProfileData(d), local->displayProfileData(d));
        EXPECT_EQ(client->outputModeCount(d, 10), local->outputModeCount(d, 10));
        EXPECT_TRUE(client->outputModes(d, 10, 8) == local->outputModes(d, 10, 8));
        if (auto u = b.uuid(d)) {
            EXPECT_TRUE(client->deviceInfo(*u) == local->deviceInfo(*u));
        }
    }
    EXPECT_TRUE(a.allModes(2).has_value());
    EXPECT_FALSE(a.uuid(99).has_value());
}

TEST_F(ServedWorld, TheConnectionIsTheIdentity) {
    EventLog seen, seenByOther; // outlive the clients, whose event threads write to them
    auto observer = connect();
    auto other = connect();
    auto owner = connect();
    ASSERT_TRUE(observer && other && owner);
    ASSERT_NE(observer->registerReconfigurationCallback(seen.callback()), 0u);
    ASSERT_NE(other->registerReconfigurationCallback(seenByOther.callback()), 0u);

    // An app-only mode, a session origin and a virtual display, all by one process.
    auto original = observer->currentMode(2);
    auto modes = observer->allModes(2).value();
    auto smaller = *std::find_if(modes.begin(), modes.end(), [](auto& m) { return m.ioDisplayModeID == 11; });
    auto c = owner->beginConfiguration().value();
    ASSERT_EQ(owner->configureDisplayWithDisplayMode(c, 2, smaller), kErrorSuccess);
    ASSERT_EQ(owner->completeConfiguration(c, ConfigureOption::forAppOnly), kErrorSuccess);
    c = owner->beginConfiguration().value();
    ASSERT_EQ(owner->configureDisplayOrigin(c, 3, 5000, 0), kErrorSuccess);
    ASSERT_EQ(owner->completeConfiguration(c, ConfigureOption::forSession), kErrorSuccess);
    VirtualDisplayDescriptor descriptor;
    descriptor.name = "Virtual";
    descriptor.vendorID = 0x5645;
    descriptor.productID = 0x4C55;
    descriptor.maxPixelsWide = 3840;
    descriptor.maxPixelsHigh = 2160;
    auto id = owner->createVirtualDisplay(descriptor);
    ASSERT_TRUE(id);
    ASSERT_TRUE(owner->applySettings(*id, {1, {{1920, 1080, 60}}}));
    // Only the owner may change or remove it.
    EXPECT_FALSE(observer->applySettings(*id, {1, {{1280, 720, 60}}}));
    EXPECT_FALSE(observer->removeVirtualDisplay(*id));

    // Events reach every client that listens.
    EXPECT_TRUE(seen.waitFor(2, kDisplaySetModeFlag));
    EXPECT_TRUE(seen.waitFor(*id, kDisplayAddFlag));
    EXPECT_TRUE(seenByOther.waitFor(*id, kDisplayAddFlag));
    EXPECT_EQ(observer->currentMode(2), smaller);
    EXPECT_TRUE(observer->isOnline(*id));

    owner.reset(); // the process ends
    EXPECT_TRUE(seen.waitFor(*id, kDisplayRemoveFlag));
    EXPECT_FALSE(observer->isOnline(*id));
    EXPECT_EQ(observer->currentMode(2), original);
    EXPECT_EQ(observer->bounds(3).x, 5000);
}

TEST_F(ServedWorld, CallsFailWithoutHangingOnceTheServerIsGone) {
    auto client = connect();
    ASSERT_TRUE(client);
    ASSERT_TRUE(client->onlineDisplayList());
    served.stopServing();
    EXPECT_EQ(client->onlineDisplayList(), std::unexpected(kErrorInvalidConnection));
    EXPECT_EQ(client->beginConfiguration(), std::unexpected(kErrorInvalidConnection));
    EXPECT_EQ(client->completeConfiguration({1}, ConfigureOption::forSession), kErrorInvalidConnection);
    EXPECT_FALSE(client->isOnline(1));
    EXPECT_FALSE(client->allModes(1));
    EXPECT_FALSE(client->createVirtualDisplay({}));
    // A callback is kept for the connection that replaces the lost one.
    EXPECT_NE(client->registerReconfigurationCallback([](DisplayID, std::uint32_t) {}), 0u);
    EXPECT_FALSE(client->connected());
}

TEST_F(ServedWorld, ALostConnectionIsReplacedAndKeepsItsCallbacks) {
    using Resumed = DisplayConnection::Resumed;
    EventLog seen;
    std::atomic<int> losses = 0;
    auto client = connect();
    ASSERT_TRUE(client);
    client->observeLoss([&] { ++losses; });
    ASSERT_NE(client->registerReconfigurationCallback(seen.callback()), 0u);
    EXPECT_FALSE(client->reconnect()); // nothing to replace while it answers

    served.stopServing();
    ASSERT_TRUE(lostSoon(*client));
    EXPECT_EQ(losses, 1);
    EXPECT_FALSE(client->reconnect()); // no server to reach
    EXPECT_EQ(client->resume(), Resumed::none);

    restart({});
    ASSERT_TRUE(client->reconnect());
    // Readied, not yet in place: the caller still sees the lost connection until it resumes.
    EXPECT_EQ(client->onlineDisplayList(), std::unexpected(kErrorInvalidConnection));
    EXPECT_EQ(client->resume(), Resumed::newSystem); // another server, though of the same world here
    EXPECT_EQ(client->resume(), Resumed::none);
    EXPECT_TRUE(client->connected());
    EXPECT_EQ(client->onlineDisplayList(), world->connect()->onlineDisplayList());

    // The callback registered on the lost connection hears the events of the new one.
    auto other = connect();
    ASSERT_TRUE(other);
    auto c = other->beginConfiguration().value();
    ASSERT_EQ(other->configureDisplayOrigin(c, 3, 7000, 0), kErrorSuccess);
    ASSERT_EQ(other->completeConfiguration(c, ConfigureOption::forSession), kErrorSuccess);
    EXPECT_TRUE(seen.waitFor(3, kDisplayMovedFlag));
    EXPECT_EQ(losses, 1);
}

// A virtual display of another process whose mode list that process changes at will.
struct OthersDisplay {
    explicit OthersDisplay(Client& owner) : owner(owner) {
        VirtualDisplayDescriptor descriptor;
        descriptor.name = "Other";
        descriptor.vendorID = 0x5645;
        descriptor.productID = 0x4C55;
        descriptor.serialNumber = 7;
        descriptor.maxPixelsWide = 3840;
        descriptor.maxPixelsHigh = 2160;
        id = owner.createVirtualDisplay(descriptor).value_or(kNullDisplay);
    }
    // The list of one mode of this width.
    bool offer(std::int64_t width) { return owner.applySettings(id, {0, {{std::uint32_t(width), 720, 60}}}); }
    Client& owner;
    DisplayID id = kNullDisplay;
};
std::int64_t widthOf(const std::optional<std::vector<DisplayMode>>& modes) {
    return modes && modes->size() == 1 ? modes->front().width : 0;
}

TEST_F(ServedWorld, AClientKeepsADisplaysFactsUntilAnEventForIt) {
    auto app = connect();
    auto other = connect();
    ASSERT_TRUE(app && other);
    OthersDisplay shown(*other);
    ASSERT_NE(shown.id, kNullDisplay);
    ASSERT_TRUE(shown.offer(1000));
    // Not subscribed, the client cannot know when a fact changes: it asks every time.
    auto before = app->roundTrips();
    EXPECT_EQ(widthOf(app->allModes(shown.id)), 1000);
    EXPECT_EQ(widthOf(app->allModes(shown.id)), 1000);
    EXPECT_EQ(app->roundTrips(), before + 2);
    world->flushEvents(); // none of these reaches the subscription below

    // Subscribed, the facts are kept; what a callback reads already follows its event.
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::int64_t> seenInCallbacks;
    ASSERT_NE(app->registerReconfigurationCallback([&](DisplayID d, std::uint32_t flags) {
        if (d != shown.id || !(flags & kDisplaySetModeFlag)) return;
        auto width = widthOf(app->allModes(d));
        std::lock_guard lock(mutex);
        seenInCallbacks.push_back(width);
        arrived.notify_all();
    }),
              0u);
    auto kept = [&] {
        return std::tuple(app->allModes(shown.id), app->uuid(shown.id), app->vendorNumber(shown.id),
                          app->modelNumber(shown.id), app->serialNumber(shown.id), app->isBuiltin(shown.id));
    };
    const auto first = kept();
    EXPECT_EQ(std::get<4>(first), 7u);
    before = app->roundTrips();
    EXPECT_TRUE(kept() == first);
    EXPECT_EQ(app->roundTrips(), before);

    // Another process changes the list while this one keeps asking for it from a second thread, so
    // that answers cross the events: after each event every reader sees the new list.
    std::atomic<bool> done = false;
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r)
        readers.emplace_back([&] {
            while (!done)
                app->allModes(shown.id);
        });
    for (std::int64_t width = 1001; width <= 1200; ++width) {
        ASSERT_TRUE(shown.offer(width));
        std::unique_lock lock(mutex);
        ASSERT_TRUE(arrived.wait_for(lock, 10s, [&] { return !seenInCallbacks.empty(); }));
        EXPECT_EQ(seenInCallbacks.back(), width);
        seenInCallbacks.clear();
        lock.unlock();
        EXPECT_EQ(widthOf(app->allModes(shown.id)), width);
    }
    done = true;
    for (auto& r : readers)
        r.join();
    EXPECT_EQ(std::get<1>(kept()), std::get<1>(first)); // the other facts were read anew, unchanged

    // Once the server is gone nothing kept stands in for an answer.
    served.stopServing();
    EXPECT_FALSE(app->allModes(shown.id));
    EXPECT_EQ(app->vendorNumber(shown.id), 0u);
    EXPECT_FALSE(app->uuid(shown.id));
}

// What a process of its own gets when it asks to join `identity` over a connection it opened itself.
bool joinRefusedInAnotherProcess(const std::string& socket, World::Identity identity) {
    // Everything the child needs is made before the fork: it makes only system calls.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
    const auto request = sim::frame(json::Json::array({"join", identity}), sim::kMaxRequest).value();
    pid_t child = ::fork();
    if (child == 0) {
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ::_exit(2);
        if (::write(fd, request.data(), request.size()) != ssize_t(request.size())) ::_exit(2);
        char reply[256];
        ssize_t n = 0, got;
        while (n < ssize_t(sizeof reply) && (got = ::read(fd, reply + n, sizeof reply - std::size_t(n))) > 0)
            if (n += got; n >= 4 && n >= 4 + (unsigned char)reply[0]) break;
        // {"error": ...}: refused.
        ::_exit(n > 6 && std::memcmp(reply + 4, "{\"error\"", 8) == 0 ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(ServedWorld, ConnectionsOfOneProcessShareItsIdentity) {
    auto app = connect();
    auto observer = connect();
    ASSERT_TRUE(app && observer);
    auto second = app->companion();
    ASSERT_TRUE(second) << second.error();
    auto& hardware = **second;

    // What one connection made, the other may change: they are one process.
    OthersDisplay made(*app);
    ASSERT_NE(made.id, kNullDisplay);
    EXPECT_TRUE(hardware.applySettings(made.id, {0, {{1280, 720, 60}}}));
    EXPECT_FALSE(observer->applySettings(made.id, {0, {{1280, 720, 60}}}));
    AVServiceRef service = 0;
    for (auto entry : hardware.matchingServices("DCPAVServiceProxy"))
        if ((service = hardware.createAVService(entry))) break;
    ASSERT_NE(service, 0u);
    EXPECT_EQ(world->openAVServices(), 1u);
    observer->releaseAVService(service); // not the observer's to release
    EXPECT_EQ(world->openAVServices(), 1u);
    app->releaseAVService(service);
    EXPECT_EQ(world->openAVServices(), 0u);

    // Only another process's connection is refused, as is an identity no connection has.
    auto ask = [](int fd, const json::Json& call) {
        EXPECT_TRUE(sim::writeMessage(fd, call));
        return sim::readMessage(fd).value_or(json::Json());
    };
    int holder = raw();
    const auto held = ask(holder, json::Json::array({"identity"}))["result"].get<World::Identity>();
    EXPECT_TRUE(joinRefusedInAnotherProcess(socket, held));
    int fd = raw();
    EXPECT_EQ(ask(fd, json::Json::array({"join", held})), json::parse(R"({"result":null})").value());
    ::close(fd);
    ::close(holder);
    fd = raw();
    EXPECT_TRUE(ask(fd, json::Json::array({"join", held + 1000})).contains("error"));
    EXPECT_TRUE(ask(fd, json::Json::array({"join", "one"})).contains("error"));
    ::close(fd);

    // The process ends with its last connection, whichever that is.
    app.reset();
    EXPECT_TRUE(observer->isOnline(made.id));
    EXPECT_TRUE(hardware.applySettings(made.id, {0, {{1920, 1080, 60}}}));
    second->reset();
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (observer->isOnline(made.id) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    EXPECT_FALSE(observer->isOnline(made.id));
}

TEST_F(ServedWorld, ABadMessageEndsOnlyItsOwnConnection) {
    // Messages that stop half way are dropped after this long.
    restart({.requests = {sim::kMaxRequest, 16, 200ms}});
    auto client = connect();
    ASSERT_TRUE(client);
    // Refused calls are answered with an error; the connection stays.
    int fd = raw();
    for (auto call : {R"(["noSuchCall"])", R"(["isOnline","one"])", R"(["isOnline"])", R"(["isOnline",1,2])",
                      R"(["disconnect"])"}) {
        ASSERT_TRUE(sim::writeMessage(fd, json::parse(call).value()));
        auto reply = sim::readMessage(fd);
        ASSERT_TRUE(reply) << call;
        EXPECT_TRUE(reply->contains("error")) << call;
    }
    ASSERT_TRUE(sim::writeMessage(fd, json::parse(R"(["isOnline",2])").value()));
    EXPECT_EQ(sim::readMessage(fd), json::parse(R"({"result":true})").value());
    ::close(fd);
    // What is not a message within the limits ends the connection, and only that one.
    const std::string nested = R"(["isOnline",)" + std::string(100, '[') + std::string(100, ']') + "]";
    const std::vector<std::pair<const char*, std::string>> bad = {
        {"not JSON", frame("{not json")},
        {"not a call", frame("{}")},
        {"a length beyond any message", std::string("\xff\xff\xff\xff", 4)},
        {"a length beyond a request", frame(std::string(2u << 20, ' ')).substr(0, 4)},
        {"nested too deeply", frame(nested)},
        {"stopping half way", frame(std::string(100, ' ')).substr(0, 14)},
        {"stopping in the length", std::string("\x10\x00", 2)},
    };
    for (const auto& [what, bytes] : bad) {
        fd = raw();
        send(fd, bytes);
        EXPECT_TRUE(closedByServer(fd)) << what;
        ::close(fd);
        EXPECT_TRUE(client->isOnline(2)) << what;
    }
}

TEST_F(ServedWorld, LargeDataFailsOnlyTheCallItBelongsTo) {
    test::TemporaryFolder files;
    // The largest profile the system takes travels whole.
    Bytes profile = sim::makeDisplayProfile("Large", {});
    profile.resize(16u << 20, 0xFF);
    auto path = files.file("large.icc");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(profile.data()), std::streamsize(profile.size()));
    // Under the sanitizers a reply this large may take longer than the usual deadline.
    auto client = connect(60s);
    ASSERT_TRUE(client);
    auto uuid = client->uuid(2).value();
    ASSERT_TRUE(client->setCustomProfiles(uuid, {{"1", path}}));
    EXPECT_EQ(client->colorSpaceICCData(2), profile);
    EXPECT_TRUE(client->connected());

    // A request beyond what the server takes is not sent; the connection stays.
    VirtualDisplayDescriptor descriptor;
    descriptor.name = std::string(2u << 20, 'n');
    EXPECT_FALSE(client->createVirtualDisplay(descriptor));
    EXPECT_TRUE(client->isOnline(2));

    // A reply too large to send fails its call only.
    client.reset();
    restart({.maxReply = 256});
    client = connect();
    ASSERT_TRUE(client);
    EXPECT_FALSE(client->allModes(2));
    EXPECT_TRUE(client->isOnline(2));
    EXPECT_TRUE(client->connected());
}

TEST_F(ServedWorld, AClientThatReadsNoEventsHoldsOnlyItself) {
    int sleeper = raw();
    ASSERT_TRUE(sim::writeMessage(sleeper, json::parse(R"(["subscribe"])").value()));
    ASSERT_EQ(sim::readMessage(sleeper), json::parse(R"({"result":null})").value());
    EventLog seen; // before the client, whose event thread writes into it until the client ends
    auto client = connect();
    ASSERT_TRUE(client);
    ASSERT_NE(client->registerReconfigurationCallback(seen.callback()), 0u);

    // Far more events than the sleeper's socket holds.
    auto app = world->connect();
    for (int i = 0; i < 3000; ++i) {
        auto c = app->beginConfiguration().value();
        ASSERT_EQ(app->configureDisplayOrigin(c, 3, 5000 + i % 2, 0), kErrorSuccess);
        ASSERT_EQ(app->completeConfiguration(c, ConfigureOption::forSession), kErrorSuccess);
    }
    VirtualDisplayDescriptor descriptor;
    descriptor.name = "Last";
    auto last = app->createVirtualDisplay(descriptor);
    ASSERT_TRUE(last);
    // The other client is not held up by the sleeper...
    EXPECT_TRUE(seen.waitFor(*last, kDisplayAddFlag));
    // ...and the sleeper, still connected, finds every event waiting once it reads.
    bool found = false;
    while (!found) {
        auto message = sim::readMessage(sleeper, {.completeWithin = 10s});
        if (!message) break;
        found = *message == json::parse("{\"event\":[" + std::to_string(*last) + "," +
                                        std::to_string(kDisplayAddFlag | kDisplayEnabledFlag) + "]}")
                                .value();
    }
    EXPECT_TRUE(found);
    ::close(sleeper);
}

TEST(StuckServer, CallsFailAfterTheReplyDeadline) {
    test::TemporaryFolder dir;
    // A server that never takes its connections: the system accepts them on its behalf.
    auto path = dir.file("stuck.sock");
    int listener = sim::listenSocket(path).value();
    auto client = Client::connect(path, 200ms);
    ASSERT_TRUE(client) << client.error();
    EXPECT_EQ((*client)->onlineDisplayList(), std::unexpected(kErrorInvalidConnection));
    EXPECT_FALSE((*client)->connected());
    EXPECT_FALSE((*client)->isOnline(2)); // at once now
    client->reset();
    ::close(listener);
}

TEST_F(ServedWorld, OneServerPerSocket) {
    auto second = sim::Server::listen(*world, socket);
    ASSERT_FALSE(second);
    EXPECT_NE(second.error().find("already running"), std::string::npos);
    served.stopServing();
    // A socket file left behind by a server that is gone is taken over.
    int stale = sim::listenSocket(served.folder().file("stale.sock")).value();
    ::close(stale);
    EXPECT_TRUE(sim::Server::listen(*world, served.folder().file("stale.sock")));
    // Anything else at the path is left as it is.
    auto file = served.folder().file("notes.txt"), folder = served.folder().file("folder"),
         link = served.folder().file("link");
    std::ofstream(file) << "keep me";
    std::filesystem::create_directory(folder);
    std::filesystem::create_symlink(file, link);
    for (const auto& path : {file, folder, link}) {
        auto refused = sim::Server::listen(*world, path);
        ASSERT_FALSE(refused) << path;
        EXPECT_EQ(refused.error(), path + ": exists and is not a socket; left as it is");
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    std::ifstream kept(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep me");
}

// The sanitizers' runtime needs descriptors and address space of its own, so the two tests that
// take them away from the server run without it.
#if !defined(__SANITIZE_ADDRESS__)
// The CPU time this process has used.
std::chrono::nanoseconds processTime() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

TEST_F(ServedWorld, OutOfDescriptorsTheServerWaitsInsteadOfSpinning) {
    int waiting = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(waiting, 0);
    rlimit before{};
    ::getrlimit(RLIMIT_NOFILE, &before);
    // Use up every descriptor the process may have.
    std::vector<int> used;
    rlimit tight = before;
    tight.rlim_cur = 256;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        used.push_back(fd);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socket.c_str());
    ASSERT_EQ(::connect(waiting, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // While the server cannot take the connection, it uses next to no CPU (spinning, it used all of
    // one); a bound of a quarter of the time is far from both.
    auto cpu = processTime();
    auto wall = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(1s);
    auto busy = processTime() - cpu;
    auto elapsed = std::chrono::steady_clock::now() - wall;
    // The limit first: whatever runs next finds descriptors to spare.
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);
    for (int fd : used)
        ::close(fd);
    EXPECT_LT(busy, elapsed / 4);
    // With descriptors back, the waiting connection is served.
    ASSERT_TRUE(sim::writeMessage(waiting, json::parse(R"(["isOnline",2])").value()));
    EXPECT_EQ(sim::readMessage(waiting), json::parse(R"({"result":true})").value());
    ::close(waiting);
}

TEST_F(ServedWorld, AConnectionWhoseThreadCannotStartIsRefusedAlone) {
    // A connection served before the limit keeps its thread (whose stack would otherwise be reused).
    auto client = connect();
    ASSERT_TRUE(client);
    ASSERT_TRUE(client->isOnline(2));
    // Room for small allocations, none for a thread's stack.
    pthread_attr_t attributes;
    std::size_t stack = 0;
    ASSERT_EQ(::pthread_getattr_default_np(&attributes), 0);
    ::pthread_attr_getstacksize(&attributes, &stack);
    ::pthread_attr_destroy(&attributes);
    std::ifstream status("/proc/self/status");
    std::size_t sizeKiB = 0;
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmSize:")) sizeKiB = std::stoul(line.substr(7));
    ASSERT_GT(sizeKiB, 0u);
    rlimit before{};
    ::getrlimit(RLIMIT_AS, &before);
    rlimit tight = before;
    tight.rlim_cur = sizeKiB * 1024 + stack / 2;
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &tight), 0);
    int refused = raw();
    bool closed = closedByServer(refused);
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &before), 0);
    EXPECT_TRUE(closed);
    ::close(refused);
    EXPECT_TRUE(client->isOnline(2));
    auto later = connect();
    ASSERT_TRUE(later);
    EXPECT_TRUE(later->isOnline(2));
}
#endif

TEST(SocketPath, OnlyInADirectoryNoOtherUserControls) {
    test::TemporaryFolder folder;
    const std::string dir = folder.path().string();
    auto set = [](const char* name, const std::string& value) {
        if (value.empty())
            ::unsetenv(name);
        else
            ::setenv(name, value.c_str(), 1);
    };
    std::string shared = dir + "/shared", runtime = dir + "/runtime";
    ::mkdir(shared.c_str(), 0777);
    ::chmod(shared.c_str(), 0777);
    ::mkdir(runtime.c_str(), 0700);

    set(sim::kSocketVariable, dir + "/chosen.sock");
    EXPECT_EQ(sim::socketPath(), dir + "/chosen.sock");
    set(sim::kSocketVariable, shared + "/chosen.sock");
    EXPECT_FALSE(sim::socketPath());

    set(sim::kSocketVariable, "");
    set("XDG_RUNTIME_DIR", runtime);
    EXPECT_EQ(sim::socketPath(), runtime + "/veluna/sim.sock");
    struct stat st {};
    ASSERT_EQ(::stat((runtime + "/veluna").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ::chmod((runtime + "/veluna").c_str(), 0750);
    EXPECT_FALSE(sim::socketPath());
    set("XDG_RUNTIME_DIR", "");
}

} // namespace

TEST(BrokenServer, ARefusalOfAnyShapeFailsOnlyThatCall) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    auto client = Client::adopt(pair[0], "pair");
    ASSERT_TRUE(client) << client.error();
    // Replies without a result, of shapes a broken server might send, each answering one call;
    // then a good reply shows the connection still serves.
    std::thread server([fd = pair[1]] {
        for (const char* reply :
             {"1", "[1]", "{\"error\":5}", "{\"error\":\"x\"}", "{}", "{\"result\":true}"}) {
            if (!sim::readMessage(fd)) return;
            sim::writeMessage(fd, json::parse(reply).value());
        }
    });
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE((*client)->isOnline(2)) << i;
    EXPECT_TRUE((*client)->isOnline(2));
    server.join();
    client->reset();
    ::close(pair[1]);
}

namespace veluna::test {
namespace {

// A server left running from another build on a socket of its own: it answers its first call
// with `reply`, then waits until the client goes.
struct OldServer {
    explicit OldServer(std::string reply)
        : listener(sim::listenSocket(path).value()), server([this, reply = std::move(reply)] {
              int peer = ::accept(listener, nullptr, nullptr);
              if (peer < 0) return;
              if (sim::readMessage(peer)) sim::writeMessage(peer, json::parse(reply).value());
              sim::readMessage(peer);
              ::close(peer);
          }) {}
    ~OldServer() {
        if (server.joinable()) server.join();
        ::close(listener);
    }
    test::TemporaryFolder dir;
    const std::string path = dir.file("old.sock");
    int listener;
    std::thread server;
};

// A server left running from another build answers, but not this build's calls: connecting to it
// fails at once with a text that says what to do, instead of every call failing quietly later.
TEST(SharedServerOfAnotherBuild, IsRefusedWhenConnecting) {
    OldServer old(R"({"error":"unknown call protocol"})"); // an older server knows no protocol call
    auto client = sim::connectPlatform(sim::SharedWorld{
        .socketPath = old.path, .serverExecutable = "/nonexistent", .worldFile = std::nullopt});
    old.server.join();
    ASSERT_FALSE(client);
    EXPECT_NE(client.error().find("another build"), std::string::npos) << client.error();
}

// Nor is one that took the place of a lost server reconnected to.
TEST(SharedServerOfAnotherBuild, IsRefusedWhenReconnecting) {
    test::PrivateWorld served;
    auto client = Client::connect(served.socket());
    ASSERT_TRUE(client) << client.error();
    served.stopServing();
    ASSERT_TRUE(lostSoon(**client));
    OldServer old(R"({"result":12345})");
    (*client)->setDialer([&]() -> std::expected<int, std::string> {
        auto fd = sim::connectSocket(old.path);
        if (!fd) return std::unexpected(std::string(std::strerror(fd.error())));
        return *fd;
    });
    EXPECT_FALSE((*client)->reconnect());
    EXPECT_EQ((*client)->resume(), DisplayConnection::Resumed::none);
    EXPECT_FALSE((*client)->connected());
}

} // namespace
// Started detached, the program logs beside its socket in its own line pattern, which is set
// before any thread starts: its serving threads log while it runs (under ThreadSanitizer a pattern
// changed after they started is a data race, and the program exits 66).
TEST(DetachedServer, LogsEveryLineInItsPatternFromItsFirstThread) {
    test::TemporaryFolder folder;
    const auto socket = folder.file("sim.sock");
    auto server = ChildProcess::spawn(std::string(VELUNA_BINARY_DIR) + "/src/app/velunasim",
                                      {"--socket", socket, "--world", test::testWorldPath()});
    ASSERT_TRUE(server);
    const std::string announced = "velunasim: serving " + socket + "\n";
    ASSERT_EQ(server->readOutput(announced.size()), announced); // its output is a pipe: detached
    for (int i = 0; i < 3; ++i) {
        auto fd = sim::connectSocket(socket);
        if (!fd) break; // it ended: its status and log say why
        send(*fd, frame(R"({"not":"a call"})"));
        EXPECT_TRUE(closedByServer(*fd)); // after its serving thread logged why
        ::close(*fd);
    }
    ::kill(server->pid(), SIGTERM);
    ASSERT_TRUE(server->waitForExit(60s));
    std::ifstream log(socket + ".log");
    std::string all((std::istreambuf_iterator<char>(log)), {});
    EXPECT_EQ(server->exitStatus(), 0) << all;
    std::istringstream lines(all);
    int cutOff = 0;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_TRUE(std::regex_search(line, std::regex(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d velunasim: )")))
            << line;
        cutOff += line.ends_with("cut off: a message that is not a call");
    }
    EXPECT_EQ(cutOff, 3);
}

} // namespace veluna::test
