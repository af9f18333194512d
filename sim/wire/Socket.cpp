/*
 * Carries JSON messages over a Unix stream socket and decides where that socket may lie. A message
 * is sent as a four-byte length, lowest byte first, followed by its text; readMessage undoes this
 * and applies the caller's limits before it parses. The server checks the folder and then listens,
 * while a client connects to the same path. Failures come back as values, and a descriptor that is
 * returned belongs to the caller, who must close it.
 */
#include "sim/wire/Socket.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include "sim/JsonCheck.h"

namespace veluna::sim {

namespace {

std::string describeErrno(int e) {
    return std::strerror(e);
}

// Passes for a directory this user owns and that nobody else may write to (or, when
// `privateOnly`, enter); else says what is wrong with it.
std::expected<void, std::string> checkDirectory(const std::string& dir, bool privateOnly) {
    struct stat st {};
    // lstat does not follow a link, so a symbolic link to a directory is refused by the next test.
    if (::lstat(dir.c_str(), &st) != 0) return std::unexpected(dir + ": " + describeErrno(errno));
    if (!S_ISDIR(st.st_mode)) return std::unexpected(dir + ": not a directory");
    if (st.st_uid != ::getuid()) return std::unexpected(dir + ": belongs to another user");
    // Mode 0755 passes the looser check (0755 & 0022 is 0) but not the private one (0755 & 0077 is
    // 0055).
    mode_t forbidden = privateOnly ? mode_t(S_IRWXG | S_IRWXO) : mode_t(S_IWGRP | S_IWOTH);
    if (st.st_mode & forbidden) return std::unexpected(dir + ": other users have access to it");
    return {};
}

// The socket address of `path`, or ENAMETOOLONG when it does not fit one.
std::expected<sockaddr_un, int> socketAddress(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The terminating zero must fit too, hence >= and the extra byte copied below. An empty path
    // gets the same error.
    if (path.empty() || path.size() >= sizeof address.sun_path) return std::unexpected(ENAMETOOLONG);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

using Clock = std::chrono::steady_clock;

// Reads exactly `size` bytes, before `deadline` when there is one.
bool readAll(int fd, char* data, std::size_t size, std::optional<Clock::time_point> deadline) {
    while (size > 0) {
        if (deadline) {
            // Rounded up, so that a remaining 0.4 ms is a wait of 1 ms and does not count as
            // expired.
            auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
            if (left <= 0) return false;
            pollfd p{fd, POLLIN, 0};
            int ready = ::poll(&p, 1, int(std::min<long long>(left, INT32_MAX)));
            // Starting over computes the time left again, so signals cannot stretch the deadline.
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) return false;
        }
        ssize_t n = ::recv(fd, data, size, 0);
        if (n < 0 && errno == EINTR) continue;
        // Zero means that the peer closed the connection before all the bytes came.
        if (n <= 0) return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

} // namespace

std::expected<void, std::string> checkSocketFolder(const std::string& path) {
    auto slash = path.rfind('/');
    // "sim.sock" gives ".", "/sim.sock" gives "/", and "/run/x/sim.sock" gives "/run/x".
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    return checkDirectory(dir, false);
}

std::expected<std::string, std::string> socketPath() {
    // An empty variable counts as unset. The folder of a chosen path must already exist; only the
    // default one is created below.
    if (const char* chosen = std::getenv(kSocketVariable); chosen && *chosen) {
        if (auto safe = checkSocketFolder(chosen); !safe) return std::unexpected(safe.error());
        return std::string(chosen);
    }
    std::string dir;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/')
        dir = std::string(runtime) + "/veluna";
    else
        dir = "/tmp/veluna-" + std::to_string(::getuid());
    // A directory that exists already is accepted here because the check that follows decides
    // whether it is this user's own and private.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return std::unexpected(dir + ": " + describeErrno(errno));
    if (auto safe = checkDirectory(dir, true); !safe) return std::unexpected(safe.error());
    return dir + "/sim.sock";
}

std::optional<std::string> frame(const json::Json& message, std::size_t maxSize) {
    // Text that is not valid UTF-8 gets replacement characters; the default handler would throw.
    std::string body = message.dump(-1, ' ', false, json::Json::error_handler_t::replace);
    if (body.size() > maxSize || body.size() > UINT32_MAX) return std::nullopt;
    std::string out(4, '\0');
    // A body of 300 bytes (0x12C) gets the header 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        out[std::size_t(i)] = char((body.size() >> (8 * i)) & 0xFF);
    return out + body;
}

bool writeFrame(int fd, std::string_view frame) {
    const char* data = frame.data();
    std::size_t size = frame.size();
    while (size > 0) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error return instead of SIGPIPE. After a failure part of a frame may be out, so
        // the stream can no longer be used for another.
        ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

bool writeMessage(int fd, const json::Json& message, std::size_t maxSize) {
    auto bytes = frame(message, maxSize);
    // False covers both a message over the limit, of which nothing is sent, and a failed write.
    return bytes && writeFrame(fd, *bytes);
}

std::expected<json::Json, std::string> readMessage(int fd, const MessageLimits& limits) {
    unsigned char header[4];
    // The first byte is awaited without a deadline, so a connection may idle between messages. The
    // empty error text marks an end before a message began.
    if (!readAll(fd, reinterpret_cast<char*>(header), 1, std::nullopt)) return std::unexpected("");
    // One deadline covers the rest of the message; bytes that trickle in do not renew it.
    auto deadline = Clock::now() + limits.completeWithin;
    auto halfWay = [] { return std::unexpected("a message stopped half way"); };
    if (!readAll(fd, reinterpret_cast<char*>(header) + 1, 3, deadline)) return halfWay();
    std::size_t size = std::size_t(header[0]) | std::size_t(header[1]) << 8 | std::size_t(header[2]) << 16 |
                       std::size_t(header[3]) << 24;
    if (size > limits.maxSize)
        return std::unexpected("a message of " + std::to_string(size) + " bytes, more than " +
                               std::to_string(limits.maxSize));
    // The buffer grows as bytes arrive, so a header alone reserves nothing.
    constexpr std::size_t kChunk = 64u << 10;
    std::string body;
    while (body.size() < size) {
        // A body of 150000 bytes is read as 65536, 65536 and 18928.
        std::size_t at = body.size(), chunk = std::min(size - at, kChunk);
        body.resize(at + chunk);
        if (!readAll(fd, body.data() + at, chunk, deadline)) return halfWay();
    }
    // Runs on the text before parsing, so that nesting beyond maxDepth is refused before the
    // parser builds any values.
    if (auto checked = JsonCheck{.maxDepth = limits.maxDepth}.check(body); !checked)
        return std::unexpected(checked.error().describe());
    auto parsed = json::parse(body);
    if (!parsed) return std::unexpected(parsed.error().describe());
    return std::move(*parsed);
}

std::expected<int, int> connectSocket(const std::string& path) {
    auto address = socketAddress(path);
    if (!address) return std::unexpected(address.error());
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::unexpected(errno);
    // A stopped server must not hold its clients: connecting to it once its queue is full, and
    // sending to it once its buffer is, give up in time.
    timeval limit{kReplyDeadline.count(), 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    while (::connect(fd, reinterpret_cast<sockaddr*>(&*address), sizeof *address) != 0) {
        if (errno == EINTR) continue;
        // Saved first, because close may change errno. The number is returned and not a text,
        // since listenSocket compares it.
        int e = errno;
        ::close(fd);
        return std::unexpected(e);
    }
    return fd;
}

std::expected<int, std::string> listenSocket(const std::string& path) {
    auto address = socketAddress(path);
    if (!address) return std::unexpected(path + ": path too long for a socket");
    // Only a socket is ever replaced, and only one that no server answers on any more.
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode))
            return std::unexpected(path + ": exists and is not a socket; left as it is");
        // Connecting is the test for a live server. Only a refused connection removes the file;
        // after another error it stays, and bind then fails if it is still there.
        if (auto live = connectSocket(path)) {
            ::close(*live);
            return std::unexpected(path + ": a server is already running there");
        } else if (live.error() == ECONNREFUSED) {
            ::unlink(path.c_str()); // left by a server that is gone
        }
    }
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::unexpected(describeErrno(errno));
    // The socket file is created with this user's access only.
    mode_t old = ::umask(077);
    // bind creates the file, so the umask, which applies to the whole process, is changed just
    // around this call.
    int rc = ::bind(fd, reinterpret_cast<sockaddr*>(&*address), sizeof *address);
    int e = errno;
    ::umask(old);
    if (rc != 0 || ::listen(fd, 64) != 0) {
        // bind succeeded, so the error to report is the one from listen.
        if (rc == 0) e = errno;
        ::close(fd);
        return std::unexpected(path + ": " + describeErrno(e));
    }
    return fd;
}

std::optional<PeerCredentials> peerCredentials(int fd) {
    ucred cred{};
    socklen_t length = sizeof cred;
    // The kernel recorded these when the connection was made; they are not taken from anything the
    // peer writes.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0) return std::nullopt;
    return PeerCredentials{cred.pid, cred.uid};
}

} // namespace veluna::sim
