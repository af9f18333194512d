#pragma once
// The local socket between the world's server and its clients: where it lives, who may use it,
// and its messages (a 4-byte little-endian length, then that much compact JSON).

#include <expected>
#include <optional>
#include <string>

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

// Messages larger than this end the connection.
inline constexpr std::size_t kMaxMessage = 64u << 20;

// Both block; false / nothing when the peer is gone or sent something that is not a message.
bool writeMessage(int fd, const json::Json& message);
std::optional<json::Json> readMessage(int fd);

// A connected stream socket (close-on-exec), or the errno of the failure.
std::expected<int, int> connectSocket(const std::string& path);
// A listening socket, only for this user (mode 0600), or a message. A socket file left by a server
// that is gone is replaced; a live server's is not.
std::expected<int, std::string> listenSocket(const std::string& path);

struct PeerCredentials {
    pid_t pid = 0;
    uid_t uid = 0;
};
std::optional<PeerCredentials> peerCredentials(int fd);

} // namespace veluna::sim
