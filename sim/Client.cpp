#include "sim/Client.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <utility>

#include <sys/socket.h>
#include <unistd.h>

#include "core/Log.h"
#include "sim/wire/Codecs.h"
#include "sim/wire/ForwardedCalls.h"

namespace veluna::sim {

using json::Json;

struct Client::Link {
    Link(int fd, PeerCredentials server) : fd(fd), server(server) {}
    ~Link() {
        ::shutdown(fd, SHUT_RDWR);
        if (reader.joinable()) reader.join();
        ::close(fd);
    }
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    const int fd;
    const PeerCredentials server;
    std::optional<std::uint64_t> instance; // the serving server's, read by the handshake
    std::atomic<bool> subscribed = false;

    std::mutex replyMutex;
    std::condition_variable replyArrived;
    std::optional<Json> reply;
    bool broken = false;

    std::thread reader;
};

namespace {
Client::Dialer dialing(std::string path) {
    return [path = std::move(path)]() -> std::expected<int, std::string> {
        auto fd = connectSocket(path);
        if (!fd) return std::unexpected(path + ": " + std::strerror(fd.error()));
        return *fd;
    };
}
} // namespace

std::expected<std::unique_ptr<Client>, std::string> Client::connect(const std::string& path,
                                                                    std::chrono::milliseconds replyDeadline) {
    auto fd = dialing(path)();
    if (!fd) return std::unexpected(fd.error());
    return adopt(*fd, path, replyDeadline);
}

std::expected<std::unique_ptr<Client>, std::string> Client::adopt(int fd, const std::string& path,
                                                                  std::chrono::milliseconds replyDeadline) {
    auto link = open(fd, path);
    if (!link) return std::unexpected(link.error());
    return std::unique_ptr<Client>(new Client(std::move(*link), path, replyDeadline, dialing(path)));
}

std::expected<std::unique_ptr<Client::Link>, std::string> Client::open(int fd, const std::string& path) {
    // Only a server of this user may stand behind the socket.
    auto server = peerCredentials(fd);
    if (!server || server->uid != ::getuid()) {
        ::close(fd);
        return std::unexpected(path + ": the server there runs as another user");
    }
    return std::make_unique<Link>(fd, *server);
}

Client::Client(std::unique_ptr<Link> link, std::string path, std::chrono::milliseconds replyDeadline,
               Dialer dialer)
    : path_(std::move(path)), replyDeadline_(replyDeadline), link_(std::move(link)),
      dialer_(std::move(dialer)) {
    startReading(*link_);
}

void Client::startReading(Link& link) {
    link.reader = std::thread([this, &link] { readLoop(link); });
}

std::expected<std::unique_ptr<Client>, std::string> Client::companion() const {
    auto identity = roundTrip(Json::array({"identity"}));
    if (!identity)
        return std::unexpected(path_ + ": the server does not say which identity this process has");
    auto other = connect(path_, replyDeadline_);
    if (!other) return other;
    // The same server (one left running elsewhere could have taken the path meanwhile).
    if ((*other)->serverPid() != serverPid() || !(*other)->roundTrip(Json::array({"join", *identity})))
        return std::unexpected(path_ + ": the server did not let a second connection join this process");
    return other;
}

Client::~Client() {
    capture_.reset();
    {
        std::lock_guard lock(linkMutex_);
        lossHandler_ = nullptr; // closing is no loss
    }
    // The readers end with their connections; then no event comes any more.
    {
        std::lock_guard lock(stagedMutex_);
        staged_.reset();
    }
    auto link = [&] {
        std::lock_guard lock(linkMutex_);
        return std::move(link_);
    }();
    link.reset();
    {
        std::lock_guard lock(eventsMutex_);
        stopping_ = true;
    }
    eventsChanged_.notify_all();
    if (eventThread_.joinable()) eventThread_.join();
}

std::expected<void, std::string> Client::handshake(Link& link) const {
    // No answer at all reads the same here; the callers tell it by the broken connection.
    auto protocol = exchange(link, Json::array({"protocol"}));
    if (!protocol || !protocol->is_number_unsigned() || protocol->get<std::uint64_t>() != wire::kProtocol)
        return std::unexpected("the simulator serving there is of another build (pid " +
                               std::to_string(link.server.pid) + "); stop it and start Veluna again");
    auto instance = exchange(link, Json::array({"instance"}));
    if (!instance || !instance->is_number_unsigned())
        return std::unexpected(std::string("the simulated display system does not say which it is"));
    link.instance = instance->get<std::uint64_t>();
    return {};
}

std::expected<void, std::string> Client::checkProtocol() {
    std::lock_guard call(callMutex_);
    auto checked = handshake(*link_);
    // A server that does not answer at all is not refused here: every call then fails as with no
    // server, as the reply deadline already said.
    std::lock_guard lock(link_->replyMutex);
    if (link_->broken) return {};
    return checked;
}

bool Client::connected() const {
    std::lock_guard lock(linkMutex_);
    std::lock_guard reply(link_->replyMutex);
    return !link_->broken;
}

pid_t Client::serverPid() const {
    std::lock_guard lock(linkMutex_);
    return link_->server.pid;
}

void Client::setDialer(Dialer dialer) {
    std::lock_guard lock(linkMutex_);
    dialer_ = std::move(dialer);
}

void Client::observeLoss(std::function<void()> handler) {
    std::lock_guard lock(linkMutex_);
    lossHandler_ = std::move(handler);
}

void Client::lose(Link& link, bool unanswered) const {
    {
        std::lock_guard lock(link.replyMutex);
        if (link.broken) return;
        link.broken = true;
    }
    // The reader ends too, and a late reply is never taken for another call's.
    ::shutdown(link.fd, SHUT_RDWR);
    link.replyArrived.notify_all();
    // Held while the handler runs, so that it never runs once it was replaced. A connection being
    // readied is no loss: its reconnection just fails.
    std::lock_guard lock(linkMutex_);
    if (link_.get() != &link) return;
    {
        std::lock_guard facts(factsMutex_);
        keeping_ = false; // no event can say what changes from now on
        facts_.clear();
    }
    if (unanswered)
        std::fprintf(stderr,
                     "veluna: the simulated display system did not answer within %g s; carrying on "
                     "without it\n",
                     double(replyDeadline_.count()) / 1000);
    if (lossHandler_) lossHandler_();
}

bool Client::reconnect() {
    if (connected()) return false;
    auto dialer = [&] {
        std::lock_guard lock(linkMutex_);
        return dialer_;
    }();
    auto fd = dialer();
    if (!fd) return false;
    auto link = open(*fd, "the simulated display system");
    if (!link) return false;
    startReading(**link);
    if (auto checked = handshake(**link); !checked) {
        // One that does not answer yet is tried again; one that answers wrongly is said.
        std::lock_guard lock((*link)->replyMutex);
        if (!(*link)->broken) qCWarning(lcDisplay) << "not reconnected:" << checked.error().c_str();
        return false;
    }
    // Callbacks registered from here on subscribe on their own once this connection is in place.
    if (wantsEvents_) {
        if (!exchange(**link, Json::array({"subscribe"}))) return false;
        (*link)->subscribed = true;
    }
    std::lock_guard lock(stagedMutex_);
    staged_ = std::move(*link);
    return true;
}

platform::DisplayConnection::Resumed Client::resume() {
    auto staged = [&] {
        std::lock_guard lock(stagedMutex_);
        return std::move(staged_);
    }();
    if (!staged) return Resumed::none;
    {
        std::lock_guard lock(staged->replyMutex);
        if (staged->broken) return Resumed::none;
    }
    // A callback registered after the connection was readied has no subscription on it.
    if (wantsEvents_ && !staged->subscribed) return Resumed::none;
    std::unique_ptr<Link> lost;
    bool same = false;
    {
        std::lock_guard call(callMutex_);
        std::lock_guard lock(linkMutex_);
        same = link_->instance && link_->instance == staged->instance;
        lost = std::exchange(link_, std::move(staged));
        // Nothing kept from before the loss holds; the new subscription says what changes next.
        std::lock_guard facts(factsMutex_);
        facts_.clear();
        keeping_ = link_->subscribed.load();
    }
    // Its reader may be waiting for the link mutex to tell of the loss.
    lost.reset();
    return same ? Resumed::sameSystem : Resumed::newSystem;
}

void Client::readLoop(Link& link) {
    while (auto message = readMessage(link.fd)) {
        if (message->is_object() && message->contains("event")) {
            auto event = wire::decode<std::vector<std::uint32_t>>((*message)["event"]);
            if (!event || event->size() != 2) continue;
            // Forgotten before the event is handed on, so that no callback (nor the work it
            // queues) reads a fact the event may have changed.
            forgetFacts((*event)[0], (*event)[1]);
            {
                std::lock_guard lock(eventsMutex_);
                events_.emplace_back((*event)[0], (*event)[1]);
            }
            eventsChanged_.notify_one();
            continue;
        }
        {
            std::lock_guard lock(link.replyMutex);
            link.reply = std::move(*message);
        }
        link.replyArrived.notify_all();
    }
    lose(link, false);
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
            callbacks_.run({{display, flags}});
        }
        lock.lock();
    }
}

platform::CallbackToken Client::registerReconfigurationCallback(platform::ReconfigurationCallback cb) {
    std::lock_guard lock(callbacksMutex_);
    wantsEvents_ = true;
    if (!eventThread_.joinable()) eventThread_ = std::thread([this] { eventLoop(); });
    {
        // One subscription per connection; the callbacks of this process share it. Without a
        // server the callback waits for the connection that replaces the lost one.
        std::lock_guard call(callMutex_);
        if (!link_->subscribed && exchange(*link_, Json::array({"subscribe"}))) link_->subscribed = true;
        const bool keeping = link_->subscribed && connected(); // before the facts' lock, as `lose` takes them
        std::lock_guard facts(factsMutex_);
        // From now on every change reaches the reader as an event.
        keeping_ = keeping;
    }
    return callbacks_.add(kThisProcess, std::move(cb));
}

void Client::removeReconfigurationCallback(platform::CallbackToken t) {
    std::lock_guard lock(callbacksMutex_); // waits for a callback that is running
    callbacks_.remove(kThisProcess, t);
}

std::optional<Json> Client::roundTrip(const Json& request) const {
    std::lock_guard call(callMutex_);
    return exchange(*link_, request);
}

std::optional<Json> Client::exchange(Link& link, const Json& request) const {
    auto name = request.is_array() && !request.empty() ? request[0].dump() : std::string("?");
    auto bytes = frame(request, kMaxRequest);
    if (!bytes) {
        // Refused before it is sent: this call fails, the connection stays.
        qCWarning(lcDisplay, "a call %s larger than the simulated display system takes", name.c_str());
        return std::nullopt;
    }
    {
        std::lock_guard lock(link.replyMutex);
        if (link.broken) return std::nullopt;
        link.reply.reset();
    }
    auto deadline = std::chrono::steady_clock::now() + replyDeadline_;
    roundTrips_.fetch_add(1, std::memory_order_relaxed);
    if (!writeFrame(link.fd, *bytes)) {
        lose(link, false);
        return std::nullopt;
    }
    std::unique_lock lock(link.replyMutex);
    if (!link.replyArrived.wait_until(lock, deadline,
                                      [&] { return link.reply.has_value() || link.broken; })) {
        lock.unlock();
        lose(link, true);
        return std::nullopt;
    }
    if (!link.reply) return std::nullopt;
    Json reply = std::move(*link.reply);
    link.reply.reset();
    lock.unlock();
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

} // namespace veluna::sim
