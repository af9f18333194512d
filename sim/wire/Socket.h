#pragma once
// The local socket between the world's server and its clients: where it lives, who may use it,
// and its messages (a 4-byte little-endian length, then that much compact JSON).

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

#include "core/Json.h"

namespace veluna::sim {

// Environment: the socket path (tests choose a private one; helper children inherit it) and the
// world file a newly started server loads.
inline constexpr const char* kSocketVariable = "VELUNA_SIM_SOCKET";
inline constexpr const char* kWorldVariable = "VELUNA_WORLD";

// The socket path: $VELUNA_SIM_SOCKET, else "sim.sock" in a private directory of this user
// ($XDG_RUNTIME_DIR/veluna, else /tmp/veluna-<uid>), created with mode 0700 when missing. Fails
// when the directory belongs to someone else or others may write to it (mode 0700 for the private
// one), so that no other user can stand in for the server.
std::expected<std::string, std::string> socketPath();
// Passes when the folder of a socket path belongs to this user and nobody else may write to it.
std::expected<void, std::string> checkSocketFolder(const std::string& path);

// Replies and events may be large (a colour profile of 16 MiB travels as base64 text); requests
// carry a few numbers and short texts.
inline constexpr std::size_t kMaxReply = 64u << 20;
inline constexpr std::size_t kMaxRequest = 1u << 20;

// How a side reads the messages it receives.
struct MessageLimits {
    std::size_t maxSize = kMaxReply;
    std::size_t maxDepth = json::kMaxDepth;
    // Once a message has begun, all of it must arrive within this time; waiting for a message to
    // begin has no limit.
    std::chrono::milliseconds completeWithin = std::chrono::seconds(10);
};
// The limits the server reads requests with.
inline constexpr MessageLimits kRequestLimits{kMaxRequest, 16, std::chrono::seconds(10)};

// A message's bytes on the wire; none when it would be larger than `maxSize`. Text that is not
// UTF-8 is sent with U+FFFD in its place.
std::optional<std::string> frame(const json::Json& message, std::size_t maxSize);
// Blocks; false when the peer is gone (or, on a socket with a send timeout, stopped taking bytes).
bool writeFrame(int fd, std::string_view frame);
// frame() and writeFrame(); false also when the message is too large.
bool writeMessage(int fd, const json::Json& message, std::size_t maxSize = kMaxReply);
// Blocks until a message begins. Fails when the peer is gone (an empty text when it ended between
// messages) or sent something that is not a message within the limits (what was wrong). Memory
// follows the bytes that arrived, not what a header promised.
std::expected<json::Json, std::string> readMessage(int fd, const MessageLimits& limits = {});

// How long a client waits for the server: to connect, to take a request and to answer it.
inline constexpr std::chrono::seconds kReplyDeadline{5};

// A connected stream socket (close-on-exec; sends, and connecting to a server whose queue is full,
// give up after `kReplyDeadline`), or the errno of the failure.
std::expected<int, int> connectSocket(const std::string& path);
// A listening socket, only for this user (mode 0600), or a message. A socket file left by a server
// that is gone is replaced; a live server's is not, nor is anything at the path that is not a
// socket.
std::expected<int, std::string> listenSocket(const std::string& path);

struct PeerCredentials {
    pid_t pid = 0;
    uid_t uid = 0;
};
std::optional<PeerCredentials> peerCredentials(int fd);

} // namespace veluna::sim
