#include "sim/Server.h"

#include <algorithm>
#include <map>

#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "core/Log.h"
#include "sim/ForwardedCalls.h"
#include "sim/Socket.h"

namespace veluna::sim {

using json::Json;

struct Server::Peer {
    int fd = -1;
    std::mutex writeMutex; // replies and events interleave whole messages only
    std::unique_ptr<World::Connection> connection;
    bool subscribed = false;
    bool finished = false; // its thread is done; the server may join it
    std::thread thread;

    bool send(const Json& message) {
        std::lock_guard lock(writeMutex);
        if (writeMessage(fd, message)) return true;
        // A client that does not take its messages is cut off rather than stalling the world.
        ::shutdown(fd, SHUT_RDWR);
        return false;
    }
};

namespace {
using Handler = json::Decoded<Json> (*)(World&, World::Identity, const Json&);

const std::map<std::string, Handler, std::less<>>& handlers() {
    static const std::map<std::string, Handler, std::less<>> table = {
#define VELUNA_SIM_HANDLER(member) {#member, &wire::serveCall<&World::member>},
        VELUNA_SIM_FORWARDED_CALLS(VELUNA_SIM_HANDLER)
#undef VELUNA_SIM_HANDLER
    };
    return table;
}
} // namespace

std::expected<std::unique_ptr<Server>, std::string> Server::listen(World& world, const std::string& path) {
    auto listener = listenSocket(path);
    if (!listener) return std::unexpected(listener.error());
    return std::unique_ptr<Server>(new Server(world, path, *listener));
}

Server::Server(World& world, std::string path, int listener)
    : world_(world), path_(std::move(path)), listener_(listener) {
    acceptor_ = std::thread([this] { acceptLoop(); });
}

Server::~Server() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        for (auto& peer : peers_)
            if (peer->fd >= 0) ::shutdown(peer->fd, SHUT_RDWR);
    }
    ::shutdown(listener_, SHUT_RDWR); // wakes accept()
    acceptor_.join();
    // No thread adds peers any more.
    for (auto& peer : peers_)
        peer->thread.join();
    peers_.clear();
    ::close(listener_);
    ::unlink(path_.c_str());
}

std::size_t Server::connectionCount() const {
    std::lock_guard lock(mutex_);
    return std::size_t(
        std::count_if(peers_.begin(), peers_.end(), [](const auto& p) { return !p->finished; }));
}

void Server::acceptLoop() {
    while (true) {
        int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) continue;
            return;
        }
        // Only this user's processes may drive this user's displays.
        auto peer = peerCredentials(fd);
        if (!peer || peer->uid != ::getuid()) {
            ::close(fd);
            continue;
        }
        // A reply or event that cannot be written within this time ends the connection.
        timeval limit{2, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);

        std::lock_guard lock(mutex_);
        if (stopping_) {
            ::close(fd);
            return;
        }
        // Join the threads of connections that ended, so that they do not pile up.
        for (auto it = peers_.begin(); it != peers_.end();) {
            if ((*it)->finished) {
                (*it)->thread.join();
                it = peers_.erase(it);
            } else {
                ++it;
            }
        }
        auto& p = *peers_.emplace_back(std::make_unique<Peer>());
        p.fd = fd;
        p.connection = world_.connect("pid " + std::to_string(peer->pid));
        p.thread = std::thread([this, &p] { serve(p); });
    }
}

void Server::serve(Peer& peer) {
    while (auto message = readMessage(peer.fd))
        if (!handle(peer, *message)) break;
    // The process is gone (or broke the protocol): the world undoes what it owned. This waits for
    // a running event callback, so none writes to the descriptor after it is closed.
    peer.connection.reset();
    std::lock_guard lock(mutex_);
    ::close(peer.fd);
    peer.fd = -1;
    peer.finished = true;
}

bool Server::handle(Peer& peer, const Json& message) {
    if (!message.is_array() || message.empty() || !message[0].is_string()) return false;
    const auto& name = message[0].get_ref<const std::string&>();
    World::Identity who = peer.connection->identity();
    if (name == "subscribe") {
        if (!peer.subscribed) {
            peer.subscribed = true;
            Peer* target = &peer;
            world_.registerCallback(who, [target](platform::DisplayID display, std::uint32_t flags) {
                target->send(Json{{"event", Json::array({display, flags})}});
            });
        }
        return peer.send(Json{{"result", nullptr}});
    }
    auto it = handlers().find(name);
    if (it == handlers().end()) return peer.send(Json{{"error", "unknown call " + name}});
    auto result = it->second(world_, who, message);
    if (!result) return peer.send(Json{{"error", name + ": " + result.error().describe()}});
    return peer.send(Json{{"result", std::move(*result)}});
}

} // namespace veluna::sim
