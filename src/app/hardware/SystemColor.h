#pragma once
// The system colour toggles: Dark Mode through the window server's private library, Night Shift
// and True Tone through the private brightness classes. Each method is called only after its type
// encoding was checked; anything absent or of another shape makes the toggle unavailable.

#include <array>
#include <optional>
#include <string_view>

#include "veluna/platform/Platform.h"

namespace veluna {

class SystemColor {
public:
    enum Value : unsigned char { appearance, nightShift, trueTone };

    constexpr SystemColor(Value v) : value_(v) {}
    constexpr operator Value() const { return value_; }

    static constexpr std::array<SystemColor, 3> allCases() { return {appearance, nightShift, trueTone}; }
    constexpr std::string_view rawValue() const {
        constexpr std::array<std::string_view, 3> names = {"appearance", "nightShift", "trueTone"};
        return names[value_];
    }
    static constexpr std::optional<SystemColor> fromRawValue(std::string_view raw) {
        for (auto color : allCases())
            if (color.rawValue() == raw) return color;
        return std::nullopt;
    }
    // The lookup key of the name shown for it ("Dark Mode", "Night Shift", "True Tone").
    constexpr std::string_view nameKey() const {
        constexpr std::array<std::string_view, 3> keys = {"深色外观", "夜览", "原彩显示"};
        return keys[value_];
    }

    // The current state; none = unavailable.
    std::optional<bool> value(const platform::Platform& system) const;
    // True when the switch was made; an unavailable toggle is never switched.
    bool set(const platform::Platform& system, bool on) const;

private:
    static std::optional<bool> readBool(const platform::ObjectRuntime& runtime,
                                        const platform::Selector& selector, platform::Object& object);

    Value value_;
};

} // namespace veluna
