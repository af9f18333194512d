/*
 * Reads an opened file chunk by chunk into one buffer, giving up once the byte limit is passed. A
 * failing system call ends the read with the system's text, except an interrupted read, which is
 * retried. Kind and size are taken from the open descriptor, not the path, so they describe the
 * very file being read.
 */
#include "core/FileRead.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veluna {

namespace {
// Closes on every return path, after systemFailure has already turned errno into text.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

std::unexpected<FileReadFault> failure(FileReadFault::Kind kind, std::string reason = {}) {
    return std::unexpected(FileReadFault{kind, std::move(reason)});
}

std::unexpected<FileReadFault> systemFailure() {
    return failure(FileReadFault::Kind::unreadable, std::strerror(errno));
}
} // namespace

std::expected<Bytes, FileReadFault> readFile(const std::string& path, std::size_t maxBytes, FileKinds kinds) {
    bool regularOnly = kinds == FileKinds::regularOnly;
    // Without O_NONBLOCK, opening a FIFO waits for a writer.
    int flags = O_RDONLY | O_NOCTTY | O_CLOEXEC | (regularOnly ? O_NONBLOCK : 0);
    Descriptor file{::open(path.c_str(), flags)};
    if (file.fd < 0) return systemFailure();
    if (regularOnly) {
        struct stat st {};
        if (::fstat(file.fd, &st) != 0) return systemFailure();
        if (!S_ISREG(st.st_mode)) return failure(FileReadFault::Kind::notRegularFile);
        if (std::uint64_t(st.st_size) > maxBytes) return failure(FileReadFault::Kind::tooLarge);
    }
    Bytes data;
    std::uint8_t buffer[65536];
    for (;;) {
        ssize_t n = ::read(file.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return systemFailure();
        if (n == 0) return data;
        // Needed even after fstat, since a file can grow and a pipe has no size: with a limit of
        // 100000, two full chunks make 131072 and fail.
        if (data.size() + std::size_t(n) > maxBytes) return failure(FileReadFault::Kind::tooLarge);
        data.insert(data.end(), buffer, buffer + n);
    }
}

} // namespace veluna
