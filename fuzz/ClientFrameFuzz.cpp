// A process's connection to the world's server, fed what a broken or hostile server might send:
// replies to its calls and pushed events. Each input line is one message from the server; its
// first byte picks the call the process makes before it, the rest is the message's JSON. A line
// whose message is an event is sent without waiting for a call, as the server pushes events.
//
// Every call returns what the reply it got says (its result read as the call's type), or the
// platform's failure value when the reply is not such a result; it never hangs or throws.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "sim/Client.h"
#include "sim/wire/ForwardedCalls.h"

using namespace veluna;
using fuzz::require;
using json::Json;

namespace {

struct Line {
    unsigned char pick = 0;
    std::string body;
    std::optional<Json> message; // none: not JSON, which ends the connection
    bool event = false;
};

// What the client should return for `R` when `reply` answered the call.
template <class R> R expected(const std::optional<Json>& reply) {
    if (!reply || !reply->is_object() || !reply->contains("result")) return sim::wire::unreachable<R>();
    auto value = sim::wire::decode<R>(reply->at("result"));
    return value ? std::move(*value) : sim::wire::unreachable<R>();
}

template <class R> void requireAnswer(const R& got, const std::optional<Json>& reply) {
    require(got == expected<R>(reply), "a call returns what its reply says");
    fuzz::requireRoundTrip(got, "a returned value round trip");
}

using Call = std::function<void(sim::Client&, const std::optional<Json>& reply)>;

const std::vector<Call>& calls() {
    using platform::ConfigRef;
    static const ConfigRef config{7};
    static const platform::DisplayMode mode{2, 5, 1920, 1080, 3840, 2160, 60, 0, true};
    static const platform::VirtualDisplayDescriptor descriptor{
        "Fuzz", 1, 2, 3, {600, 340}, 3840, 2160, {0.64, 0.33}, {0.3, 0.6}, {0.15, 0.06}, {0.3127, 0.329}};
    static const platform::VirtualDisplaySettings settings{1, {{1920, 1080, 60}}};
    static const std::vector<Call> table = {
        [](auto& c, auto& r) { requireAnswer(c.onlineDisplayList(), r); },
        [](auto& c, auto& r) { requireAnswer(c.isOnline(2), r); },
        [](auto& c, auto& r) { requireAnswer(c.isActive(2), r); },
        [](auto& c, auto& r) { requireAnswer(c.isBuiltin(2), r); },
        [](auto& c, auto& r) { requireAnswer(c.isMain(2), r); },
        [](auto& c, auto& r) { requireAnswer(c.mirrorsDisplay(2), r); },
        [](auto& c, auto& r) { requireAnswer(c.isInMirrorSet(2), r); },
        [](auto& c, auto& r) { requireAnswer(c.bounds(2), r); },
        [](auto& c, auto& r) { requireAnswer(c.pixelsWide(2), r); },
        [](auto& c, auto& r) { requireAnswer(c.pixelsHigh(2), r); },
        [](auto& c, auto& r) { requireAnswer(c.currentMode(2), r); },
        [](auto& c, auto& r) { requireAnswer(c.allModes(2), r); },
        [](auto& c, auto& r) { requireAnswer(c.vendorNumber(2), r); },
        [](auto& c, auto& r) { requireAnswer(c.modelNumber(2), r); },
        [](auto& c, auto& r) { requireAnswer(c.serialNumber(2), r); },
        [](auto& c, auto& r) { requireAnswer(c.screenSize(2), r); },
        [](auto& c, auto& r) { requireAnswer(c.rotation(2), r); },
        [](auto& c, auto& r) { requireAnswer(c.uuid(2), r); },
        [](auto& c, auto& r) { requireAnswer(c.colorSpaceICCData(2), r); },
        [](auto& c, auto& r) { requireAnswer(c.beginConfiguration(), r); },
        [](auto& c, auto& r) { requireAnswer(c.configureDisplayWithDisplayMode(config, 2, mode), r); },
        [](auto& c, auto& r) { requireAnswer(c.configureDisplayOrigin(config, 2, -1920, 0), r); },
        [](auto& c, auto& r) { requireAnswer(c.configureDisplayMirrorOfDisplay(config, 2, 1), r); },
        [](auto& c, auto& r) {
            requireAnswer(c.completeConfiguration(config, platform::ConfigureOption::forSession), r);
        },
        [](auto& c, auto& r) { requireAnswer(c.cancelConfiguration(config), r); },
        [](auto& c, auto& r) { requireAnswer(c.screens(), r); },
        [](auto& c, auto& r) { requireAnswer(c.createVirtualDisplay(descriptor), r); },
        [](auto& c, auto& r) { requireAnswer(c.applySettings(4, settings), r); },
        [](auto& c, auto& r) { requireAnswer(c.removeVirtualDisplay(4), r); },
        [](auto& c, auto& r) { requireAnswer(c.outputModeCount(2, 5), r); },
        [](auto& c, auto& r) { requireAnswer(c.outputModes(2, 5, 16), r); },
        [](auto& c, auto& r) {
            requireAnswer(c.configureOutputMode(config, 2, {10, 1, 0, 0}), r);
        },
        [](auto& c, auto& r) { requireAnswer(c.deviceInfo("A"), r); },
        [](auto& c, auto& r) {
            requireAnswer(c.setCustomProfiles("A", {{"1", std::nullopt}}), r);
        },
        [](auto& c, auto& r) { requireAnswer(c.displayList(16), r); },
        [](auto& c, auto& r) { requireAnswer(c.configureDisplayEnabled(config, 2, false), r); },
        // Subscribing takes a reply of its own; events then run the callback on the event thread.
        [](sim::Client& c, auto&) {
            auto token = c.registerReconfigurationCallback([](platform::DisplayID, std::uint32_t) {});
            if (token != 0) c.removeReconfigurationCallback(token);
        },
    };
    return table;
}

std::vector<Line> linesIn(std::string_view text) {
    std::vector<Line> out;
    while (!text.empty()) {
        auto end = text.find('\n');
        auto line = text.substr(0, end);
        text.remove_prefix(end == text.npos ? text.size() : end + 1);
        if (line.empty()) continue;
        Line l{static_cast<unsigned char>(line[0]), std::string(line.substr(1)), std::nullopt, false};
        if (auto parsed = json::parse(l.body)) l.message = std::move(*parsed);
        // As the client tells events from replies.
        l.event = l.message && l.message->is_object() && l.message->contains("event");
        out.push_back(std::move(l));
    }
    return out;
}

// The server's side: after each request, the lines up to the next reply; then it closes.
void serve(int fd, const std::vector<Line>& lines) {
    std::size_t next = 0;
    while (next < lines.size()) {
        if (!sim::readMessage(fd)) break;
        while (next < lines.size()) {
            const auto& line = lines[next++];
            std::string frame(4, '\0');
            for (int i = 0; i < 4; ++i)
                frame[std::size_t(i)] = char((line.body.size() >> (8 * i)) & 0xFF);
            frame += line.body;
            ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
            if (!line.message) return; // the client hangs up on what is not JSON
            if (!line.event) break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto lines = linesIn(std::string_view(reinterpret_cast<const char*>(data), size));
    if (lines.size() > 64) return 0;
    int fds[2];
    require(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) == 0, "a socket pair");
    auto client = sim::Client::adopt(fds[0], "fuzz");
    require(client.has_value(), "the client adopts its socket");
    std::thread server([&] {
        serve(fds[1], lines);
        ::shutdown(fds[1], SHUT_RDWR);
    });

    bool broken = false;
    for (const auto& line : lines) {
        if (line.event && !broken) continue; // sent ahead of the next reply
        const auto& call = calls()[line.pick % calls().size()];
        // Once the connection is gone every call fails at once.
        call(**client, broken ? std::nullopt : line.message);
        broken = broken || !line.message;
    }
    client->reset();
    server.join();
    ::close(fds[1]);
    return 0;
}
