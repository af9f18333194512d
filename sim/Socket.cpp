/*
 * Finds and checks the socket's path, opens sockets on it and carries framed messages over them. A
 * server passes the path to listenSocket, a client to connectSocket; a descriptor returned is the
 * caller's to close, and on failure it is closed here. Nothing is locked: a message takes several
 * reads and perhaps several sends, so two threads that read, or two that write, on one descriptor
 * must take turns. After a failed read or write the stream may stand in the middle of a message.
 */
#include "sim/Socket.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace veluna::sim {

namespace {

std::string describeErrno(int e) {
    return std::strerror(e);
}

// A directory this user owns and that nobody else may write to (or, when `privateOnly`, enter).
std::optional<std::string> unsafeDirectory(const std::string& dir, bool privateOnly) {
    struct stat st {};
    // lstat looks at the entry itself, so a symbolic link is refused as not a directory, wherever
    // it points.
    if (::lstat(dir.c_str(), &st) != 0) return dir + ": " + describeErrno(errno);
    if (!S_ISDIR(st.st_mode)) return dir + ": not a directory";
    if (st.st_uid != ::getuid()) return dir + ": belongs to another user";
    // Mode 0755 passes the looser test (0755 & 022 is 0) but not the private one (0755 & 077 is
    // 055).
    mode_t forbidden = privateOnly ? mode_t(S_IRWXG | S_IRWXO) : mode_t(S_IWGRP | S_IWOTH);
    if (st.st_mode & forbidden) return dir + ": other users have access to it";
    return std::nullopt;
}

bool fillAddress(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    // The terminating zero has to fit too, so a path as long as the array is refused.
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        // MSG_NOSIGNAL makes a vanished peer an error here; without it SIGPIPE would by default
        // end the process.
        ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

bool readAll(int fd, char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::recv(fd, data, size, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

} // namespace

std::expected<std::string, std::string> socketPath() {
    if (const char* chosen = std::getenv(kSocketVariable); chosen && *chosen) {
        std::string path = chosen;
        auto slash = path.rfind('/');
        // "sim.sock" gives ".", "/sim.sock" gives "/" and "/run/a/sim.sock" gives "/run/a". This
        // directory is checked but not created.
        std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
        if (auto why = unsafeDirectory(dir, false)) return std::unexpected(*why);
        return path;
    }
    std::string dir;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/')
        dir = std::string(runtime) + "/veluna";
    else
        dir = "/tmp/veluna-" + std::to_string(::getuid());
    // An existing directory is accepted here because the next check decides about its owner and
    // mode.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return std::unexpected(dir + ": " + describeErrno(errno));
    if (auto why = unsafeDirectory(dir, true)) return std::unexpected(*why);
    return dir + "/sim.sock";
}

bool writeMessage(int fd, const json::Json& message) {
    std::string body = message.dump();
    if (body.size() > kMaxMessage) return false;
    std::string frame(4, '\0');
    // Lowest byte first: 300 bytes is 0x12C and gives 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        frame[std::size_t(i)] = char((body.size() >> (8 * i)) & 0xFF);
    frame += body;
    return writeAll(fd, frame.data(), frame.size());
}

std::optional<json::Json> readMessage(int fd) {
    unsigned char header[4];
    if (!readAll(fd, reinterpret_cast<char*>(header), 4)) return std::nullopt;
    std::size_t size = std::size_t(header[0]) | std::size_t(header[1]) << 8 | std::size_t(header[2]) << 16 |
                       std::size_t(header[3]) << 24;
    // Tested before the body is allocated, so a bad header cannot claim up to 4 GiB of memory.
    if (size > kMaxMessage) return std::nullopt;
    std::string body(size, '\0');
    if (!readAll(fd, body.data(), size)) return std::nullopt;
    auto parsed = json::parse(body);
    if (!parsed) return std::nullopt;
    return std::move(*parsed);
}

std::expected<int, int> connectSocket(const std::string& path) {
    sockaddr_un address;
    if (!fillAddress(path, address)) return std::unexpected(ENAMETOOLONG);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::unexpected(errno);
    while (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (errno == EINTR) continue;
        int e = errno;
        ::close(fd);
        return std::unexpected(e);
    }
    return fd;
}

std::expected<int, std::string> listenSocket(const std::string& path) {
    sockaddr_un address;
    if (!fillAddress(path, address)) return std::unexpected(path + ": path too long for a socket");
    // Trying to connect tells a live server from a leftover file. Only a refused connection
    // removes the file; after other errors it is left alone and bind decides.
    if (auto live = connectSocket(path)) {
        ::close(*live);
        return std::unexpected(path + ": a server is already running there");
    } else if (live.error() == ECONNREFUSED) {
        ::unlink(path.c_str()); // left by a server that is gone
    }
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::unexpected(describeErrno(errno));
    // The socket file is created with this user's access only.
    mode_t old = ::umask(077);
    int rc = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // Saved at once, since the calls that follow may change errno.
    int e = errno;
    ::umask(old);
    if (rc != 0 || ::listen(fd, 64) != 0) {
        if (rc == 0) e = errno;
        ::close(fd);
        return std::unexpected(path + ": " + describeErrno(e));
    }
    return fd;
}

std::optional<PeerCredentials> peerCredentials(int fd) {
    ucred cred{};
    socklen_t length = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0) return std::nullopt;
    return PeerCredentials{cred.pid, cred.uid};
}

} // namespace veluna::sim
