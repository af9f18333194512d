#pragma once
// The system's appearance theme, light or dark (a test can make the system refuse to switch it), and
// its Reduce Motion setting.

#include "sim/SystemDescription.h"

namespace veluna::sim::world {

class Appearance {
public:
    explicit Appearance(const std::optional<AppearanceDescription>& spec)
        : dark_(spec && spec->dark.value_or(false)),
          reduceMotion_(spec && spec->reduceMotion.value_or(false)) {}
    bool dark() const { return dark_; }
    bool reduceMotion() const { return reduceMotion_; }
    bool set(bool dark) {
        if (refused && dark != dark_) return false;
        dark_ = dark;
        return true;
    }
    bool refused = false;

private:
    bool dark_;
    bool reduceMotion_;
};

} // namespace veluna::sim::world
