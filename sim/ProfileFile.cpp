#include "sim/ProfileFile.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "sim/SystemLimits.h"

namespace veluna::sim {

namespace {

std::uint32_t bigEndian32(const Bytes& data, std::size_t at) {
    return std::uint32_t(data[at]) << 24 | std::uint32_t(data[at + 1]) << 16 |
           std::uint32_t(data[at + 2]) << 8 | std::uint32_t(data[at + 3]);
}

struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

} // namespace

bool looksLikeICCProfile(const Bytes& data) {
    constexpr std::size_t kHeader = 128;
    if (data.size() < kHeader + 4) return false;
    if (std::memcmp(data.data() + 36, "acsp", 4) != 0) return false;
    std::uint64_t declared = bigEndian32(data, 0);
    std::uint64_t tags = bigEndian32(data, kHeader);
    return declared >= kHeader + 4 && declared <= data.size() && kHeader + 4 + 12 * tags <= declared;
}

std::expected<Bytes, std::string> readProfileFile(const std::string& path) {
    if (path.empty() || path.size() >= kMaxPathBytes) return std::unexpected("not a usable path");
    // Without O_NONBLOCK, opening a FIFO waits for a writer.
    Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (file.fd < 0) return std::unexpected(std::strerror(errno));
    struct stat st {};
    if (::fstat(file.fd, &st) != 0) return std::unexpected(std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return std::unexpected("not a regular file");
    if (st.st_size > static_cast<off_t>(kMaxProfileBytes)) return std::unexpected("larger than 16 MiB");
    Bytes data(static_cast<std::size_t>(st.st_size));
    std::size_t have = 0;
    while (have < data.size()) {
        ssize_t n = ::read(file.fd, data.data() + have, data.size() - have);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::unexpected(std::strerror(errno));
        if (n == 0) break; // the file shrank meanwhile
        have += std::size_t(n);
    }
    data.resize(have);
    if (!looksLikeICCProfile(data)) return std::unexpected("not an ICC profile");
    return data;
}

} // namespace veluna::sim
