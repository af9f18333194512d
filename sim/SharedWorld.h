#pragma once
// Starting and finding the shared simulated Mac: the one server of this user's processes, started
// by the first process that finds none.

#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "sim/Client.h"

namespace veluna::sim {

// Where the shared simulated Mac is and how to start it when no server answers.
struct SharedWorld {
    std::string socketPath;
    std::string serverExecutable;         // the server program
    std::optional<std::string> worldFile; // none: the built-in world
    // Say on standard error when a running server is kept although a world file was named (the
    // file applies only to a server this process starts); helper children keep quiet.
    bool tellWhenWorldKept = true;

    // socketPath(), the `velunasim` program beside this executable, and $VELUNA_WORLD.
    static std::expected<SharedWorld, std::string> fromEnvironment();
};

// The platform of this process: a connection to the shared simulated Mac. With no server
// answering, one is started first, detached, so that it outlives this process; concurrent starts
// share one server. A reconnection after the server was lost finds or starts it the same way. The
// error text says what went wrong.
std::expected<std::unique_ptr<Client>, std::string> connectPlatform(const SharedWorld& where);
// From the environment (SharedWorld::fromEnvironment).
std::expected<std::unique_ptr<Client>, std::string> connectPlatform(bool tellWhenWorldKept = true);

} // namespace veluna::sim
