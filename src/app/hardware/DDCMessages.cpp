/*
 * Builds and reads the byte messages that get and set a monitor's controls, and extracts
 * identifying details from display properties given as JSON and from slash-separated paths.
 * Everything here works on its arguments alone and does no input or output. Input that does not
 * have the expected form gives an empty optional.
 */
#include "app/hardware/DDCMessages.h"

#include <cstdio>
#include <limits>

#include "core/Json.h"

namespace veluna::ddc {

namespace {
constexpr std::uint8_t kAddressSeed = 0x6E ^ 0x51; // the destination and source addresses
constexpr std::uint8_t kReplySeed = 0x50;

std::optional<nlohmann::json> parse(std::string_view json) {
    auto value = veluna::json::parse(json);
    if (!value) return std::nullopt;
    return std::move(*value);
}
} // namespace

// XORs every byte into the seed and appends the result. The seed accounts for bytes the checksum
// covers but the message does not hold.
Bytes withChecksum(Bytes message, std::uint8_t seed) {
    for (auto b : message)
        seed ^= b;
    message.push_back(seed);
    return message;
}

// For a control with code 0x10 the bytes are 82 01 10, and the checksum is 3F ^ 82 ^ 01 ^ 10 = AC.
Bytes getRequest(MonitorControl control) {
    return withChecksum({0x82, 0x01, static_cast<std::uint8_t>(control)}, kAddressSeed);
}

// The value goes high byte first: 300 is sent as 01 2C. Unlike the get request, the result carries
// no checksum.
Bytes setMessage(MonitorControl control, std::uint16_t value) {
    return {0x84, 0x03, static_cast<std::uint8_t>(control), std::uint8_t(value >> 8),
            std::uint8_t(value & 0xFF)};
}

// Bytes past the checksum at index 10 are ignored. A reply about another control is refused, so a
// stale answer is not taken for this one.
std::optional<MonitorValue> parseReply(std::span<const std::uint8_t> r, MonitorControl control) {
    if (r.size() < kReplyLength) return std::nullopt;
    if (r[0] != 0x6E || r[1] != 0x88 || r[2] != 0x02 || r[3] != 0x00 ||
        r[4] != static_cast<std::uint8_t>(control))
        return std::nullopt;
    std::uint8_t sum = kReplySeed;
    for (std::size_t i = 0; i < 10; ++i)
        sum ^= r[i];
    if (r[10] != sum) return std::nullopt;
    // Both numbers arrive high byte first, and the later pair, bytes 8 and 9, fills the first
    // field.
    return MonitorValue{std::uint16_t(r[8] << 8 | r[9]), std::uint16_t(r[6] << 8 | r[7])};
}

// The product's two low bytes are swapped and its upper half is dropped: vendor 0x1E6D with
// product 0x5B11 gives "1E6D115B".
std::string edidPrefix(std::uint32_t vendor, std::uint32_t product) {
    std::uint32_t low = product & 0xFFFF;
    char text[24];
    std::snprintf(text, sizeof text, "%04X%04X", vendor, ((low & 0xFF) << 8) | (low >> 8));
    return text;
}

std::optional<std::string> textProperty(std::string_view json) {
    auto value = parse(json);
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

std::optional<std::uint32_t> serialNumberProperty(std::string_view json) {
    auto value = parse(json);
    if (!value || !value->is_object()) return std::nullopt;
    auto product = value->find("ProductAttributes");
    if (product == value->end() || !product->is_object()) return std::nullopt;
    auto serial = product->find("SerialNumber");
    if (serial == product->end()) return std::nullopt;
    // Unsigned is tested first because is_number_integer also accepts unsigned numbers, and a huge
    // one would not fit the signed type. Fractions and strings fall through to no value.
    if (serial->is_number_unsigned()) {
        auto n = serial->get<std::uint64_t>();
        if (n > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
        return static_cast<std::uint32_t>(n);
    }
    if (serial->is_number_integer()) {
        auto n = serial->get<std::int64_t>();
        if (n < 0 || n > std::int64_t(std::numeric_limits<std::uint32_t>::max())) return std::nullopt;
        return static_cast<std::uint32_t>(n);
    }
    return std::nullopt;
}

// Empty pieces are dropped, so "/a//b/" gives "a" and "b".
std::vector<std::string> pathPieces(std::string_view path) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= path.size()) {
        auto end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) out.emplace_back(path.substr(start, end - start));
        // After the last piece this passes the path's size, which ends the loop.
        start = end + 1;
    }
    return out;
}

// The second to last piece, cut at its '@': "a/disp0@1/fb" gives "disp0". Without an '@' the whole
// piece is returned.
std::optional<std::string> framebufferParent(std::string_view path) {
    auto pieces = pathPieces(path);
    if (pieces.size() < 2) return std::nullopt;
    auto& parent = pieces[pieces.size() - 2];
    return parent.substr(0, parent.find('@'));
}

} // namespace veluna::ddc
