#include "sim/server/Server.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <random>
#include <system_error>

#include <sys/socket.h>
#include <unistd.h>

#include "core/Log.h"
#include "sim/wire/ForwardedCalls.h"

namespace veluna::sim {

using json::Json;

struct Server::Peer {
    int fd = -1;
    std::string name;      // for the log
    pid_t pid = 0;         // the process at the other end
    std::mutex writeMutex; // replies and events interleave whole messages only
    // The process's identity, shared with its other connections (`join`): it ends with the last.
    std::shared_ptr<World::Connection> connection;
    platform::CallbackToken subscription = 0;
    bool finished = false; // its thread is done; the server may join it
    std::thread thread;

    // Events wait here for the connection's writer, so that the world never waits for a client.
    std::mutex outboxMutex;
    std::condition_variable outboxChanged;
    std::deque<std::string> outbox;
    std::size_t queuedBytes = 0;
    bool closing = false;
    std::thread writer; // once subscribed

    bool send(std::string_view bytes) {
        std::lock_guard lock(writeMutex);
        if (writeFrame(fd, bytes)) return true;
        ::shutdown(fd, SHUT_RDWR);
        return false;
    }
    std::size_t maxReply = kMaxReply;
    bool reply(const std::string& call, const Json& message) {
        auto bytes = frame(message, maxReply);
        // Too large to send, the reply fails that call only.
        if (!bytes) bytes = frame(Json{{"error", call + ": the reply is too large to send"}}, kMaxReply);
        return send(*bytes);
    }
    void post(std::string bytes, std::size_t limit) {
        {
            std::lock_guard lock(outboxMutex);
            if (closing) return;
            if (queuedBytes + bytes.size() > limit) {
                qCWarning(lcDisplay, "%s does not read its events; cut off", name.c_str());
                closing = true;
                ::shutdown(fd, SHUT_RDWR); // closed by its own thread once the writer is done
            } else {
                queuedBytes += bytes.size();
                outbox.push_back(std::move(bytes));
            }
        }
        outboxChanged.notify_one();
    }
    void writeLoop() {
        std::unique_lock lock(outboxMutex);
        while (true) {
            outboxChanged.wait(lock, [&] { return closing || !outbox.empty(); });
            if (closing) return;
            std::string bytes = std::move(outbox.front());
            outbox.pop_front();
            queuedBytes -= bytes.size();
            lock.unlock();
            bool sent = send(bytes);
            lock.lock();
            if (!sent) return;
        }
    }
    void stopWriter() {
        {
            std::lock_guard lock(outboxMutex);
            closing = true;
        }
        outboxChanged.notify_all();
        if (writer.joinable()) writer.join();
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

std::expected<std::unique_ptr<Server>, std::string> Server::listen(World& world, const std::string& path,
                                                                   Options options) {
    auto listener = listenSocket(path);
    if (!listener) return std::unexpected(listener.error());
    return std::unique_ptr<Server>(new Server(world, path, *listener, options));
}

namespace {
std::uint64_t randomInstance() {
    std::random_device device;
    return (std::uint64_t(device()) << 32) ^ device();
}
} // namespace

Server::Server(World& world, std::string path, int listener, Options options)
    : world_(world), instance_(randomInstance()), path_(std::move(path)), listener_(listener),
      options_(options) {
    acceptor_ = std::thread([this] { acceptLoop(); });
}

Server::~Server() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        for (auto& peer : peers_)
            if (peer->fd >= 0) ::shutdown(peer->fd, SHUT_RDWR);
    }
    stopped_.notify_all();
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

bool Server::backOff() {
    std::unique_lock lock(mutex_);
    return !stopped_.wait_for(lock, std::chrono::milliseconds(100), [&] { return stopping_; });
}

void Server::acceptLoop() {
    bool outOfResources = false; // said once until a connection is accepted again
    while (true) {
        int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            int e = errno;
            if (e == EINTR || e == ECONNABORTED) continue;
            {
                std::lock_guard lock(mutex_);
                if (stopping_) return;
            }
            if (e == EMFILE || e == ENFILE || e == ENOBUFS || e == ENOMEM) {
                // The waiting connection stays queued; accepting it again at once would only spin.
                if (!outOfResources)
                    qCWarning(lcDisplay, "cannot accept connections for now: %s", std::strerror(e));
                outOfResources = true;
                if (!backOff()) return;
                continue;
            }
            qCWarning(lcDisplay, "stopped accepting connections: %s", std::strerror(e));
            return;
        }
        outOfResources = false;
        // Only this user's processes may drive this user's displays.
        auto peer = peerCredentials(fd);
        if (!peer || peer->uid != ::getuid()) {
            ::close(fd);
            continue;
        }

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
        p.maxReply = options_.maxReply;
        p.name = "pid " + std::to_string(peer->pid);
        p.pid = peer->pid;
        p.connection = world_.connect(peer->pid);
        try {
            p.thread = std::thread([this, &p] { serve(p); });
        } catch (const std::system_error& e) {
            // Only this connection is refused; the others are served on.
            qCWarning(lcDisplay, "refused %s: cannot start its thread (%s)", p.name.c_str(), e.what());
            p.connection.reset();
            ::close(fd);
            peers_.pop_back();
        }
    }
}

void Server::serve(Peer& peer) {
    while (true) {
        auto message = readMessage(peer.fd, options_.requests);
        if (!message) {
            if (!message.error().empty())
                qCWarning(lcDisplay, "%s cut off: %s", peer.name.c_str(), message.error().c_str());
            break;
        }
        if (!handle(peer, *message)) break;
    }
    // The connection is gone (or broke the protocol). Its subscription goes first, waiting for a
    // running event callback, so that none queues an event after it; then, with the process's
    // last connection, the world undoes what the process owned.
    if (peer.subscription)
        world_.removeReconfigurationCallback(peer.connection->identity(), peer.subscription);
    std::shared_ptr<World::Connection> ending;
    {
        std::lock_guard lock(mutex_); // a joining connection may be reading it
        ending = std::move(peer.connection);
    }
    ending.reset();
    ::shutdown(peer.fd, SHUT_RDWR); // wakes a writer blocked on a client that does not read
    peer.stopWriter();
    std::lock_guard lock(mutex_);
    ::close(peer.fd);
    peer.fd = -1;
    peer.finished = true;
}

bool Server::subscribe(Peer& peer) {
    if (!peer.writer.joinable()) {
        try {
            peer.writer = std::thread([&peer] { peer.writeLoop(); });
        } catch (const std::system_error& e) {
            qCWarning(lcDisplay, "%s: cannot start its event thread (%s)", peer.name.c_str(), e.what());
            return peer.reply("subscribe", Json{{"error", "subscribe: cannot start the event thread"}});
        }
        Peer* target = &peer;
        std::size_t limit = options_.maxQueuedEventBytes;
        peer.subscription = world_.registerReconfigurationCallback(
            peer.connection->identity(), [target, limit](platform::DisplayID display, std::uint32_t flags) {
                if (auto bytes = frame(Json{{"event", Json::array({display, flags})}}, kMaxReply))
                    target->post(std::move(*bytes), limit);
            });
    }
    return peer.reply("subscribe", Json{{"result", nullptr}});
}

bool Server::join(Peer& peer, const Json& message) {
    std::optional<World::Identity> identity;
    if (message.size() == 2)
        if (auto decoded = wire::decode<World::Identity>(message[1])) identity = *decoded;
    if (!identity) return peer.reply("join", Json{{"error", "join: which identity?"}});
    if (peer.subscription) return peer.reply("join", Json{{"error", "join: subscribed to events already"}});
    std::shared_ptr<World::Connection> previous;
    {
        std::lock_guard lock(mutex_);
        // Only a connection of the same process (as the system tells the server, not as the client
        // says) may share an identity, so that nothing of one process is another's to change or end.
        auto other = std::ranges::find_if(peers_, [&](const auto& o) {
            return o.get() != &peer && o->connection && o->pid == peer.pid &&
                   o->connection->identity() == *identity;
        });
        if (other == peers_.end())
            return peer.reply("join", Json{{"error", "join: no connection of this process has it"}});
        previous = std::exchange(peer.connection, (*other)->connection);
    }
    previous.reset(); // the identity this connection had until now ends, with what it owned
    return peer.reply("join", Json{{"result", nullptr}});
}

bool Server::handle(Peer& peer, const Json& message) {
    if (!message.is_array() || message.empty() || !message[0].is_string()) {
        qCWarning(lcDisplay, "%s cut off: a message that is not a call", peer.name.c_str());
        return false;
    }
    const auto& name = message[0].get_ref<const std::string&>();
    if (name == "subscribe") return subscribe(peer);
    if (name == "identity") return peer.reply(name, Json{{"result", peer.connection->identity()}});
    if (name == "join") return join(peer, message);
    if (name == "protocol") return peer.reply(name, Json{{"result", wire::kProtocol}});
    if (name == "instance") return peer.reply(name, Json{{"result", instance_}});
    auto it = handlers().find(name);
    if (it == handlers().end()) return peer.reply(name, Json{{"error", "unknown call " + name}});
    auto result = it->second(world_, peer.connection->identity(), message);
    if (!result) return peer.reply(name, Json{{"error", name + ": " + result.error().describe()}});
    return peer.reply(name, Json{{"result", std::move(*result)}});
}

} // namespace veluna::sim
