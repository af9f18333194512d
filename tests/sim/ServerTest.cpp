#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "sim/Client.h"
#include "sim/Server.h"
#include "sim/Socket.h"
#include "sim/World.h"

using namespace veluna;
using namespace veluna::platform;
using veluna::sim::Client;
using veluna::sim::World;
using namespace std::chrono_literals;

namespace {

struct TempDir {
    std::string path;
    TempDir() {
        char pattern[] = "/tmp/veluna-test-XXXXXX";
        if (!::mkdtemp(pattern)) throw std::runtime_error("mkdtemp");
        path = pattern;
    }
    ~TempDir() { std::filesystem::remove_all(path); }
};

class ServedWorld : public ::testing::Test {
protected:
    void SetUp() override {
        auto spec =
            sim::readWorldFile(std::string(VELUNA_SOURCE_DIR) + "/tests/sim/worlds/two-monitors.json");
        ASSERT_TRUE(spec) << spec.error();
        world = std::make_unique<World>(std::move(*spec));
        auto s = sim::Server::listen(*world, socket);
        ASSERT_TRUE(s) << s.error();
        server = std::move(*s);
    }
    std::unique_ptr<Client> connect() {
        auto c = Client::connect(socket);
        if (!c) ADD_FAILURE() << c.error();
        return c ? std::move(*c) : nullptr;
    }

    TempDir dir;
    std::string socket = dir.path + "/sim.sock";
    std::unique_ptr<World> world;
    std::unique_ptr<sim::Server> server;
};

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
    auto observer = connect();
    auto other = connect();
    auto owner = connect();
    ASSERT_TRUE(observer && other && owner);
    EventLog seen, seenByOther;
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
    server.reset();
    EXPECT_EQ(client->onlineDisplayList(), std::unexpected(kErrorInvalidConnection));
    EXPECT_EQ(client->beginConfiguration(), std::unexpected(kErrorInvalidConnection));
    EXPECT_EQ(client->completeConfiguration({1}, ConfigureOption::forSession), kErrorInvalidConnection);
    EXPECT_FALSE(client->isOnline(1));
    EXPECT_FALSE(client->allModes(1));
    EXPECT_FALSE(client->createVirtualDisplay({}));
    EXPECT_EQ(client->registerReconfigurationCallback([](DisplayID, std::uint32_t) {}), 0u);
    EXPECT_FALSE(client->connected());
}

TEST_F(ServedWorld, ABadMessageEndsOnlyItsOwnConnection) {
    auto client = connect();
    ASSERT_TRUE(client);
    auto raw = [&] { return sim::connectSocket(socket).value(); };
    auto send = [](int fd, const std::string& bytes) {
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    };
    auto frame = [](const std::string& body) {
        std::string f(4, '\0');
        for (int i = 0; i < 4; ++i)
            f[std::size_t(i)] = char((body.size() >> (8 * i)) & 0xFF);
        return f + body;
    };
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
    // What is not a message at all ends the connection.
    for (std::string bad : {frame("{not json"), frame("{}"), std::string("\xff\xff\xff\xff", 4)}) {
        fd = raw();
        send(fd, bad);
        EXPECT_FALSE(sim::readMessage(fd));
        ::close(fd);
    }
    EXPECT_TRUE(client->isOnline(2));
}

TEST_F(ServedWorld, OneServerPerSocket) {
    auto second = sim::Server::listen(*world, socket);
    ASSERT_FALSE(second);
    EXPECT_NE(second.error().find("already running"), std::string::npos);
    server.reset();
    // A socket file left behind by a server that is gone is taken over.
    int stale = sim::listenSocket(dir.path + "/stale.sock").value();
    ::close(stale);
    EXPECT_TRUE(sim::Server::listen(*world, dir.path + "/stale.sock"));
}

TEST(SocketPath, OnlyInADirectoryNoOtherUserControls) {
    TempDir dir;
    auto set = [](const char* name, const std::string& value) {
        if (value.empty())
            ::unsetenv(name);
        else
            ::setenv(name, value.c_str(), 1);
    };
    std::string shared = dir.path + "/shared", runtime = dir.path + "/runtime";
    ::mkdir(shared.c_str(), 0777);
    ::chmod(shared.c_str(), 0777);
    ::mkdir(runtime.c_str(), 0700);

    set(sim::kSocketVariable, dir.path + "/chosen.sock");
    EXPECT_EQ(sim::socketPath(), dir.path + "/chosen.sock");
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
