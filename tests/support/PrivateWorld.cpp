/*
 * Loads the test world from a JSON file in the source tree and serves it over a socket, whose name
 * enters the environment only once serving has succeeded.
 */
#include "support/PrivateWorld.h"

#include <cstdlib>
#include <stdexcept>

#include "sim/wire/Socket.h"

namespace veluna::test {

std::string testWorldPath() {
    return std::string(VELUNA_SOURCE_DIR) + "/tests/sim/worlds/two-monitors.json";
}

std::unique_ptr<sim::World> testWorld(sim::World::Options options) {
    auto spec = sim::readWorldFile(testWorldPath());
    if (!spec) throw std::runtime_error(spec.error());
    return std::make_unique<sim::World>(std::move(*spec), options);
}

PrivateWorld::PrivateWorld(std::unique_ptr<sim::World> world)
    : socket_(folder_.file("sim.sock")), world_(std::move(world)) {
    serve({});
    ::setenv(sim::kSocketVariable, socket_.c_str(), 1);
}

void PrivateWorld::serve(sim::Server::Options options) {
    // The old server ends before another listens on the same path; if listening fails, no server
    // is left.
    server_.reset();
    auto server = sim::Server::listen(*world_, socket_, options);
    if (!server) throw std::runtime_error(server.error());
    server_ = std::move(*server);
}

PrivateWorld::~PrivateWorld() {
    // The server was made from a reference to the world, so it goes first.
    server_.reset();
    world_.reset();
    ::unsetenv(sim::kSocketVariable);
}

std::expected<std::unique_ptr<sim::Client>, std::string> PrivateWorld::connect() const {
    return sim::Client::connect(socket_);
}

} // namespace veluna::test
