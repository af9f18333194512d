#pragma once
// A simulated Mac for one test: a world served on a socket in a private folder, whose path
// helper children find in the environment, as they find the shared one.

#include <memory>
#include <string>

#include "sim/Client.h"
#include "sim/World.h"
#include "sim/server/Server.h"
#include "support/TemporaryFolder.h"

namespace veluna::test {

// tests/sim/worlds/two-monitors.json: a built-in panel and two monitors.
std::string testWorldPath();
std::unique_ptr<sim::World> testWorld(sim::World::Options options = {});

class PrivateWorld {
public:
    // Serves the world and names its socket in the environment; throws std::runtime_error with
    // the reason when it cannot serve.
    explicit PrivateWorld(std::unique_ptr<sim::World> world = testWorld());
    // Ends every connection, then the world, and takes the socket's name out of the environment.
    ~PrivateWorld();
    PrivateWorld(const PrivateWorld&) = delete;
    PrivateWorld& operator=(const PrivateWorld&) = delete;

    sim::World& world() { return *world_; }
    const std::string& socket() const { return socket_; }
    const TemporaryFolder& folder() const { return folder_; }
    // The server ends as if its process had ended (the world stays).
    void stopServing() { server_.reset(); }
    // Serves the same world again, with other limits; throws as the constructor does.
    void serve(sim::Server::Options options);
    // One more process identity of the world, reached over the socket.
    std::expected<std::unique_ptr<sim::Client>, std::string> connect() const;

private:
    TemporaryFolder folder_;
    std::string socket_;
    std::unique_ptr<sim::World> world_;
    std::unique_ptr<sim::Server> server_;
};

} // namespace veluna::test
