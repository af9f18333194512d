#include "sim/Client.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include <sys/socket.h>
#include <unistd.h>

#include "core/Log.h"
#include "sim/wire/Codecs.h"
#include "sim/wire/ForwardedCalls.h"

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
    return std::unique_ptr<Client>(new Client(fd, path, *server, replyDeadline));
}

std::expected<void, std::string> Client::checkProtocol() const {
    auto protocol = roundTrip(Json::array({"protocol"}));
    // A server that does not answer at all is not refused here: every call then fails as with no
    // server, as the reply deadline already said.
    if (!connected()) return {};
    if (!protocol || !protocol->is_number_unsigned() || protocol->get<std::uint64_t>() != wire::kProtocol)
        return std::unexpected("the simulator serving there is of another build (pid " +
                               std::to_string(server_.pid) + "); stop it and start Veluna again");
    return {};
}

Client::Client(int fd, std::string path, PeerCredentials server, std::chrono::milliseconds replyDeadline)
    : fd_(fd), path_(std::move(path)), server_(server), replyDeadline_(replyDeadline) {
    reader_ = std::thread([this] { readLoop(); });
}

std::expected<std::unique_ptr<Client>, std::string> Client::companion() const {
    auto identity = roundTrip(Json::array({"identity"}));
    if (!identity)
        return std::unexpected(path_ + ": the server does not say which identity this process has");
    auto other = connect(path_, replyDeadline_);
    if (!other) return other;
    // The same server (one left running elsewhere could have taken the path meanwhile).
    if ((*other)->server_.pid != server_.pid || !(*other)->roundTrip(Json::array({"join", *identity})))
        return std::unexpected(path_ + ": the server did not let a second connection join this process");
    return other;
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
            std::lock_guard lock(replyMutex_);
            reply_ = std::move(*message);
        }
        replyArrived_.notify_all();
    }
    {
        std::lock_guard lock(factsMutex_);
        keeping_ = false; // no event can say what changes from now on
        facts_.clear();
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
            callbacks_.run({{display, flags}});
        }
        lock.lock();
    }
}

platform::CallbackToken Client::registerReconfigurationCallback(platform::ReconfigurationCallback cb) {
    std::lock_guard lock(callbacksMutex_);
    if (!subscribed_) {
        // One subscription per connection; the callbacks of this process share it.
        if (!roundTrip(Json::array({"subscribe"}))) return 0;
        subscribed_ = true;
        {
            std::lock_guard facts(factsMutex_);
            keeping_ = connected(); // from now on every change reaches the reader as an event
        }
        eventThread_ = std::thread([this] { eventLoop(); });
    }
    return callbacks_.add(kThisProcess, std::move(cb));
}

void Client::removeReconfigurationCallback(platform::CallbackToken t) {
    std::lock_guard lock(callbacksMutex_); // waits for a callback that is running
    callbacks_.remove(kThisProcess, t);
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
    roundTrips_.fetch_add(1, std::memory_order_relaxed);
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

} // namespace veluna::sim
