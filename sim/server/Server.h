#pragma once
// The world's server: one simulated Mac shared by every process of this user.
//
// Each accepted connection is one process and its identity in the world: what it owns goes with it
// when the connection closes, whether the process ended its calls or was killed. A process may open
// more connections and have each join its identity (checked against the peer's process ID): the
// identity then ends with the last of them. Requests are
// answered in order, one reply each; reconfiguration events are pushed to every connection that
// subscribed, as separate messages, by a thread of that connection: a client that does not read
// them holds only itself, and is cut off once too many wait for it.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "sim/World.h"
#include "sim/wire/Socket.h"

namespace veluna::sim {

class Server {
public:
    struct Options {
        MessageLimits requests = kRequestLimits;
        // A reply larger than this fails its call.
        std::size_t maxReply = kMaxReply;
        // Events waiting for a client that does not read them, at most; then it is cut off.
        std::size_t maxQueuedEventBytes = 4u << 20;
    };

    // Serves `world` (which must outlive the server) on a new socket at `path`.
    static std::expected<std::unique_ptr<Server>, std::string> listen(World& world, const std::string& path,
                                                                      Options options);
    static std::expected<std::unique_ptr<Server>, std::string> listen(World& world, const std::string& path) {
        return listen(world, path, Options{});
    }
    // Stops accepting, ends every connection (as if its process had ended) and removes the socket.
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    const std::string& path() const { return path_; }
    // Connections open right now.
    std::size_t connectionCount() const;
    // This server's own number, drawn at random when it starts: a client that reconnects tells by
    // it whether it reaches the world it lost or one started again.
    std::uint64_t instance() const { return instance_; }

private:
    struct Peer;
    Server(World& world, std::string path, int listener, Options options);
    void acceptLoop();
    // Waits before accepting again; false when the server is stopping.
    bool backOff();
    void serve(Peer& peer);
    bool handle(Peer& peer, const json::Json& message);
    bool subscribe(Peer& peer);
    // The connection takes on the identity of another connection of its own process.
    bool join(Peer& peer, const json::Json& message);

    World& world_;
    const std::uint64_t instance_;
    std::string path_;
    int listener_;
    Options options_;
    mutable std::mutex mutex_; // peers_, stopping_
    std::condition_variable stopped_;
    std::list<std::unique_ptr<Peer>> peers_;
    bool stopping_ = false;
    std::thread acceptor_;
};

} // namespace veluna::sim
