#pragma once
// The bytes of DDC/CI as a monitor and its host exchange them, and the readers of the registry
// properties the service search looks at. Pure functions over outside data: they never read
// outside what they are given.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/hardware/MonitorControl.h"

namespace veluna::ddc {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint32_t kChipAddress = 0x37; // the monitor's 0x6E, 7-bit
inline constexpr std::uint32_t kHostAddress = 0x51; // the host's source address
inline constexpr std::size_t kReplyLength = 11;

// Get VCP: [0x82, 0x01, code, checksum].
Bytes getRequest(MonitorControl control);
// Set VCP before its checksum: [0x84, 0x03, code, value high, value low].
Bytes setMessage(MonitorControl control, std::uint16_t value);
// The message with its checksum appended: seed XOR every byte.
Bytes withChecksum(Bytes message, std::uint8_t seed);
// A VCP Feature Reply to a Get of this control, or none when any checked byte is off.
std::optional<MonitorValue> parseReply(std::span<const std::uint8_t> reply, MonitorControl control);

// "%04X%04X" of the vendor and the byte-swapped low 16 bits of the product.
std::string edidPrefix(std::uint32_t vendor, std::uint32_t product);
// A property's JSON form read as text; none for any other type or unreadable JSON.
std::optional<std::string> textProperty(std::string_view json);
// "ProductAttributes" -> "SerialNumber" of a "DisplayAttributes" value, as unsigned 32-bit.
std::optional<std::uint32_t> serialNumberProperty(std::string_view json);
// The pieces of a registry path between "/", empty ones dropped.
std::vector<std::string> pathPieces(std::string_view path);
// The framebuffer's parent node name (last-but-one piece, cut at its first "@"); none when the path
// has fewer than two pieces.
std::optional<std::string> framebufferParent(std::string_view path);

} // namespace veluna::ddc
