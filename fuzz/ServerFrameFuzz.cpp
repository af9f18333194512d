// The world's server as one connection's bytes reach it. Each input is one connection to a fresh
// server of a fresh built-in world, over its real socket. The first byte says what the rest is:
// even, the bytes as they are (frames of a 4-byte little-endian length and JSON); odd, messages
// one a line, each sent as one frame.
//
// The server answers every request until the first that is not a call, once each and in order, and
// every result it sends reads back as the type of its call (and re-encodes to the same value).
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "sim/JsonCheck.h"
#include "sim/server/Server.h"
#include "sim/wire/ForwardedCalls.h"
#include "sim/wire/Socket.h"

using namespace veluna;
using fuzz::require;
using json::Json;

namespace {

using ResultCheck = std::function<void(const Json&)>;

template <auto member> ResultCheck resultCheck() {
    return [](const Json& result) {
        using R = typename sim::wire::Call<decltype(member)>::Result;
        auto value = sim::wire::decode<R>(result);
        require(value.has_value(), "a result reads as its call's type");
        fuzz::requireRoundTrip(*value, "a result round trip");
    };
}

const std::map<std::string, ResultCheck, std::less<>>& resultChecks() {
    static const std::map<std::string, ResultCheck, std::less<>> table = {
#define VELUNA_FUZZ_CHECK(member) {#member, resultCheck<&sim::World::member>()},
        VELUNA_SIM_FORWARDED_CALLS(VELUNA_FUZZ_CHECK)
#undef VELUNA_FUZZ_CHECK
            {"subscribe", [](const Json& result) { require(result.is_null(), "subscribing answers null"); }},
    };
    return table;
}

std::string frame(std::string_view body) {
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[std::size_t(i)] = char((body.size() >> (8 * i)) & 0xFF);
    return out.append(body);
}

// The messages in `bytes` as the socket's reader takes them: up to the first that is cut short,
// too large or not JSON.
std::vector<Json> messagesIn(std::string_view bytes) {
    std::vector<Json> out;
    while (bytes.size() >= 4) {
        std::size_t size = 0;
        for (int i = 0; i < 4; ++i)
            size |= std::size_t(static_cast<unsigned char>(bytes[std::size_t(i)])) << (8 * i);
        if (size > sim::kRequestLimits.maxSize || bytes.size() - 4 < size) break;
        auto body = bytes.substr(4, size);
        if (!sim::JsonCheck{.maxDepth = sim::kRequestLimits.maxDepth}.check(body)) break;
        auto parsed = json::parse(body);
        if (!parsed) break;
        out.push_back(std::move(*parsed));
        bytes.remove_prefix(4 + size);
    }
    return out;
}

// Sends `bytes` and reads until the server closes the connection, both at once so that neither
// side waits on a full socket buffer. A server that neither reads nor answers for 10 s is stuck.
std::string converse(int fd, std::string_view bytes) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    std::string received;
    bool writing = true;
    if (bytes.empty()) writing = false, ::shutdown(fd, SHUT_WR);
    while (true) {
        pollfd p{fd, short(POLLIN | (writing ? POLLOUT : 0)), 0};
        int ready = ::poll(&p, 1, 10000);
        require(ready != 0, "the server is stuck");
        if (ready < 0) continue;
        if (writing && (p.revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n > 0) bytes.remove_prefix(std::size_t(n));
            if ((n < 0 && errno != EAGAIN && errno != EINTR) || bytes.empty()) {
                writing = false;
                ::shutdown(fd, SHUT_WR);
            }
        }
        if (p.revents & (POLLIN | POLLERR | POLLHUP)) {
            char buffer[65536];
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n > 0) received.append(buffer, std::size_t(n));
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return received;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string bytes;
    if (data[0] % 2 == 0) {
        bytes = rest;
    } else {
        while (!rest.empty()) {
            auto end = rest.find('\n');
            bytes += frame(rest.substr(0, end));
            rest.remove_prefix(end == rest.npos ? rest.size() : end + 1);
        }
    }

    static const std::string path = fuzz::privateDirectory() + "/sim.sock";
    static const sim::WorldDescription builtin = sim::defaultWorld();
    sim::World world(builtin);
    auto server = sim::Server::listen(world, path);
    require(server.has_value(), "the server listens");
    auto fd = sim::connectSocket(path);
    require(fd.has_value(), "a client connects");
    auto replies = messagesIn(converse(*fd, bytes));
    ::close(*fd);
    server->reset();

    // Requests are answered in order up to the first message that is not a call.
    std::vector<std::string> calls;
    for (const auto& m : messagesIn(bytes)) {
        if (!m.is_array() || m.empty() || !m[0].is_string()) break;
        calls.push_back(m[0].get<std::string>());
    }
    std::size_t answered = 0;
    for (const auto& reply : replies) {
        require(reply.is_object() && reply.size() == 1, "a reply is an object of one member");
        if (reply.contains("event")) {
            auto event = sim::wire::decode<std::vector<std::uint32_t>>(reply["event"]);
            require(event && event->size() == 2, "an event is a display and its flags");
            continue;
        }
        require(answered < calls.size(), "one reply per request");
        const auto& name = calls[answered++];
        if (reply.contains("error")) {
            require(reply["error"].is_string(), "an error is a text");
            continue;
        }
        require(reply.contains("result"), "a reply is a result or an error");
        auto check = resultChecks().find(name);
        require(check != resultChecks().end(), "only known calls have results");
        check->second(reply["result"]);
    }
    require(answered == calls.size(), "every request is answered");
    return 0;
}
