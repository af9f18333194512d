/*
 * Loads a profile in steps that each refuse with a reason: the path, the bounded read of a regular
 * file, then the header check.
 */
#include "sim/ProfileFile.h"

#include <cstdint>
#include <cstring>

#include "core/FileRead.h"
#include "sim/SystemLimits.h"

namespace veluna::sim {

namespace {

// The caller makes sure that four bytes exist at this offset.
std::uint32_t bigEndian32(const Bytes& data, std::size_t at) {
    return std::uint32_t(data[at]) << 24 | std::uint32_t(data[at + 1]) << 16 |
           std::uint32_t(data[at + 2]) << 8 | std::uint32_t(data[at + 3]);
}

std::string describe(const FileReadFault& fault) {
    switch (fault.kind) {
    case FileReadFault::Kind::notRegularFile:
        return "not a regular file";
    case FileReadFault::Kind::tooLarge:
        return "larger than 16 MiB";
    case FileReadFault::Kind::unreadable:
        break;
    }
    // Only an unreadable file gets here, with the reader's own reason.
    return fault.reason;
}

} // namespace

bool looksLikeICCProfile(const Bytes& data) {
    constexpr std::size_t kHeader = 128;
    if (data.size() < kHeader + 4) return false;
    if (std::memcmp(data.data() + 36, "acsp", 4) != 0) return false;
    std::uint64_t declared = bigEndian32(data, 0);
    // The tag count follows the header, and each table entry takes 12 bytes: 3 tags need 128 + 4 +
    // 36 = 168. In 64 bits the product cannot overflow for a huge count.
    std::uint64_t tags = bigEndian32(data, kHeader);
    return declared >= kHeader + 4 && declared <= data.size() && kHeader + 4 + 12 * tags <= declared;
}

std::expected<Bytes, std::string> readProfileFile(const std::string& path) {
    if (path.empty() || path.size() >= kMaxPathBytes) return std::unexpected("not a usable path");
    auto data = readFile(path, kMaxProfileBytes, FileKinds::regularOnly);
    if (!data) return std::unexpected(describe(data.error()));
    if (!looksLikeICCProfile(*data)) return std::unexpected("not an ICC profile");
    return std::move(*data);
}

} // namespace veluna::sim
