#pragma once
// The monitor controls reached over DDC/CI, by their VCP codes, and one control's reading.

#include <array>
#include <cstdint>
#include <optional>

namespace veluna {

enum class MonitorControl : std::uint8_t {
    brightness = 0x10,
    contrast = 0x12,
    color = 0x14,
    input = 0x60,
    volume = 0x62,
    mute = 0x8D,
};

// In the order a probe reads them.
inline constexpr std::array<MonitorControl, 6> kMonitorControls = {
    MonitorControl::brightness, MonitorControl::contrast, MonitorControl::color,
    MonitorControl::input,      MonitorControl::volume,   MonitorControl::mute};

constexpr std::optional<MonitorControl> monitorControl(std::uint8_t code) {
    for (auto c : kMonitorControls)
        if (static_cast<std::uint8_t>(c) == code) return c;
    return std::nullopt;
}

struct MonitorValue {
    std::uint16_t current = 0;
    std::uint16_t maximum = 0; // 0: unusable as a level
    bool operator==(const MonitorValue&) const = default;
};

enum class LevelKind : unsigned char { brightness, volume, contrast };

} // namespace veluna
