/*
 * Parses ICC profiles from raw bytes to get a description text or the chromaticities of red,
 * green, blue and white. The public readers first call tagTable, which checks the frame and
 * returns a map from tag signature to byte range, or none if one entry is out of bounds. Those
 * ranges lie inside the profile, but each reader must still check that its tag is large enough for
 * its fields. Numbers are big-endian and read through uint32, which does its own bounds check.
 */
#include "engine/virtual/ICC.h"

#include <array>
#include <cmath>
#include <map>
#include <string>
#include <string_view>

namespace veluna::ICC {

namespace {
constexpr std::uint64_t kHeaderBytes = 128;
// The 128-byte header is followed by a 4-byte tag count, so the first entry starts at 132.
constexpr std::uint64_t kTableStart = 132;
// Signature, offset and size, 4 bytes each.
constexpr std::uint64_t kEntryBytes = 12;

struct Range {
    std::uint64_t offset = 0, size = 0;
};
using Matrix = std::array<double, 9>;

// Packs four characters in the byte order uint32 reads, so "desc" becomes 0x64657363 and can be
// looked up in the tag map. The text must have at least four characters.
constexpr std::uint32_t fourCC(std::string_view sig) {
    return (std::uint32_t(std::uint8_t(sig[0])) << 24) | (std::uint32_t(std::uint8_t(sig[1])) << 16) |
           (std::uint32_t(std::uint8_t(sig[2])) << 8) | std::uint32_t(std::uint8_t(sig[3]));
}

bool signatureIs(std::span<const std::uint8_t> bytes, std::uint64_t offset, std::string_view sig) {
    // Testing the offset first keeps the unsigned subtraction from wrapping round to a huge
    // number.
    if (offset > bytes.size() || bytes.size() - offset < sig.size()) return false;
    for (std::size_t i = 0; i < sig.size(); ++i)
        if (bytes[offset + i] != static_cast<std::uint8_t>(sig[i])) return false;
    return true;
}

std::optional<double> s15Fixed16(std::span<const std::uint8_t> bytes, std::uint64_t offset) {
    auto raw = uint32(bytes, offset);
    if (!raw) return std::nullopt;
    // The cast to a signed type comes before the division so that negative values survive:
    // 0x00018000 gives 1.5 and 0xFFFF0000 gives -1.
    return static_cast<double>(static_cast<std::int32_t>(*raw)) / 65536.0;
}

std::optional<Matrix> inverse(const Matrix& m) {
    double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                 m[2] * (m[3] * m[7] - m[4] * m[6]);
    // A determinant this close to zero has no usable inverse, and dividing by it would blow the
    // entries up.
    if (!(std::abs(det) > 1e-8)) return std::nullopt;
    Matrix r{(m[4] * m[8] - m[5] * m[7]),  -(m[1] * m[8] - m[2] * m[7]), (m[1] * m[5] - m[2] * m[4]),
             -(m[3] * m[8] - m[5] * m[6]), (m[0] * m[8] - m[2] * m[6]),  -(m[0] * m[5] - m[2] * m[3]),
             (m[3] * m[7] - m[4] * m[6]),  -(m[0] * m[7] - m[1] * m[6]), (m[0] * m[4] - m[1] * m[3])};
    for (double& v : r)
        v /= det;
    return r;
}
} // namespace

std::optional<std::uint32_t> uint32(std::span<const std::uint8_t> bytes, std::uint64_t offset) {
    if (offset > bytes.size() || bytes.size() - offset < 4) return std::nullopt;
    return (std::uint32_t(bytes[offset]) << 24) | (std::uint32_t(bytes[offset + 1]) << 16) |
           (std::uint32_t(bytes[offset + 2]) << 8) | std::uint32_t(bytes[offset + 3]);
}

namespace {
// Writes one code point as one to four bytes: U+20AC becomes E2 82 AC. Callers must replace
// surrogates first, as they are not checked here.
void appendUTF8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The tag table, every entry inside the profile; none when the profile's frame is broken.
std::optional<std::map<std::uint32_t, Range>> tagTable(std::span<const std::uint8_t> bytes) {
    const std::uint64_t length = bytes.size();
    if (length < kTableStart || length > maxProfileBytes) return std::nullopt;
    const std::uint64_t count = *uint32(bytes, kHeaderBytes);
    // Entries must fit behind the count: a profile of 156 bytes has room for (156 - 132) / 12 = 2.
    // This bound is what lets the loop dereference uint32 without a test.
    if (count > (length - kTableStart) / kEntryBytes) return std::nullopt;
    const std::uint64_t tableEnd = kTableStart + kEntryBytes * count;
    std::map<std::uint32_t, Range> tags;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t entry = kTableStart + kEntryBytes * i;
        const std::uint64_t offset = *uint32(bytes, entry + 4), size = *uint32(bytes, entry + 8);
        // Tag data may not overlap the table, and the size is compared with what is left after the
        // offset. One bad entry rejects the whole profile.
        if (offset < tableEnd || offset > length || size > length - offset) return std::nullopt;
        // If a signature repeats, the last entry wins.
        tags[*uint32(bytes, entry)] = {offset, size};
    }
    return tags;
}
} // namespace

bool isRGBProfile(std::span<const std::uint8_t> bytes) {
    auto declared = uint32(bytes, 0);
    // The declared size may be smaller than the data, so trailing bytes are accepted, but a
    // profile cut short is not.
    return tagTable(bytes) && declared && *declared >= kTableStart && *declared <= bytes.size() &&
           signatureIs(bytes, 36, "acsp") && signatureIs(bytes, 16, "RGB ");
}

std::optional<std::string> description(std::span<const std::uint8_t> bytes) {
    auto tags = tagTable(bytes);
    if (!tags) return std::nullopt;
    auto it = tags->find(fourCC("desc"));
    if (it == tags->end()) return std::nullopt;
    const auto [offset, size] = it->second;
    const std::uint64_t end = offset + size;
    std::string out;
    if (signatureIs(bytes, offset, "desc")) {
        auto count = uint32(bytes, offset + 8);
        // The text starts 12 bytes into the tag, so a tag of 20 bytes can hold at most 8
        // characters; the loop also stops at the first zero byte.
        if (!count || *count > size || 12 + std::uint64_t(*count) > size) return std::nullopt;
        for (std::uint64_t i = 0; i < *count && bytes[offset + 12 + i] != 0; ++i)
            out += static_cast<char>(bytes[offset + 12 + i]);
    } else if (signatureIs(bytes, offset, "mluc")) {
        // The first record: UTF-16BE text at an offset from the tag's start.
        auto records = uint32(bytes, offset + 8);
        auto length = uint32(bytes, offset + 20), at = uint32(bytes, offset + 24);
        // The first record ends at byte 28 of the tag, with its text length at 20 and text offset
        // at 24, both counted in bytes.
        if (!records || *records == 0 || !length || !at || size < 28) return std::nullopt;
        const std::uint64_t from = offset + std::uint64_t(*at);
        if (from > end || std::uint64_t(*length) > end - from) return std::nullopt;
        auto unit = [&](std::uint64_t i) -> std::uint32_t {
            return (bytes[from + i] << 8) | bytes[from + i + 1];
        };
        // Steps by two bytes per unit; an odd byte at the end is ignored.
        for (std::uint64_t i = 0; i + 1 < *length; i += 2) {
            std::uint32_t c = unit(i);
            if (c >= 0xD800 && c < 0xDC00 && i + 3 < *length && unit(i + 2) >= 0xDC00 &&
                unit(i + 2) < 0xE000) {
                // The units D83D and DE00 combine to 0x10000 + 0xF400 + 0x200 = U+1F600, and the
                // extra step skips the second unit.
                c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
                i += 2;
            } else if (c >= 0xD800 && c < 0xE000) {
                c = 0xFFFD; // a lone surrogate
            }
            if (c == 0) break;
            appendUTF8(out, c);
        }
    } else {
        return std::nullopt;
    }
    if (out.empty()) return std::nullopt;
    return out;
}

std::optional<platform::Primaries> primaries(std::span<const std::uint8_t> bytes) {
    auto table = tagTable(bytes);
    if (!table) return std::nullopt;
    const auto& tags = *table;
    auto tag = [&](std::string_view sig) -> const Range* {
        auto it = tags.find(fourCC(sig));
        return it == tags.end() ? nullptr : &it->second;
    };

    Matrix adapt{1, 0, 0, 0, 1, 0, 0, 0, 1};
    if (const Range* chad = tag("chad")) {
        // Nine 4-byte numbers after an 8-byte tag header make 44 bytes.
        if (chad->size < 44 || !signatureIs(bytes, chad->offset, "sf32")) return std::nullopt;
        Matrix m;
        for (std::size_t k = 0; k < 9; ++k)
            m[k] = *s15Fixed16(bytes, chad->offset + 8 + 4 * k);
        // The profile's matrix takes colours from the device's white to the profile's reference
        // white, so its inverse leads back. Without the tag the identity matrix leaves the values
        // as they are.
        auto inv = inverse(m);
        if (!inv) return std::nullopt;
        adapt = *inv;
    }

    std::array<platform::Chromaticity, 4> points;
    constexpr std::array<std::string_view, 4> names{"rXYZ", "gXYZ", "bXYZ", "wtpt"};
    for (std::size_t k = 0; k < names.size(); ++k) {
        const Range* r = tag(names[k]);
        if (!r || r->size < 20 || !signatureIs(bytes, r->offset, "XYZ ")) return std::nullopt;
        double X = *s15Fixed16(bytes, r->offset + 8), Y = *s15Fixed16(bytes, r->offset + 12),
               Z = *s15Fixed16(bytes, r->offset + 16);
        double x2 = adapt[0] * X + adapt[1] * Y + adapt[2] * Z;
        double y2 = adapt[3] * X + adapt[4] * Y + adapt[5] * Z;
        double z2 = adapt[6] * X + adapt[7] * Y + adapt[8] * Z;
        double s = x2 + y2 + z2;
        // Rejects a zero or negative sum before it is used as a divisor.
        if (!(s > 0)) return std::nullopt;
        // X, Y, Z of 0.9505, 1, 1.089 sum to 3.0395 and give x = 0.3127, y = 0.3290.
        double x = x2 / s, y = y2 / s;
        if (!(x >= 0 && x <= 1 && y >= 0 && y <= 1 && x + y <= 1.001)) return std::nullopt;
        points[k] = {x, y};
    }
    return platform::Primaries{points[0], points[1], points[2], points[3]};
}

} // namespace veluna::ICC
