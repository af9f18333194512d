#pragma once
// Night Shift and True Tone: each is on or off for the whole system and available while some
// online display supports it (Night Shift most displays, True Tone only some).

#include "sim/SystemDescription.h"
#include "sim/world/DisplayTable.h"
#include "veluna/platform/ColorAdaptation.h"

namespace veluna::sim::world {

class ColorAdaptation {
public:
    explicit ColorAdaptation(const std::optional<ColorAdaptationDescription>& spec)
        : nightShift_(spec && spec->nightShift.value_or(false)),
          trueTone_(spec && spec->trueTone.value_or(false)) {}

    platform::AdaptationState state(platform::Adaptation which, const DisplayTable& desk) const {
        bool Display::*supports =
            which == platform::Adaptation::nightShift ? &Display::nightShift : &Display::trueTone;
        bool available = false;
        for (const auto& d : desk.records())
            available = available || (d.connected && d.enabled && d.*supports);
        return {available, which == platform::Adaptation::nightShift ? nightShift_ : trueTone_};
    }
    bool set(platform::Adaptation which, bool on, const DisplayTable& desk) {
        if (!state(which, desk).available) return false;
        (which == platform::Adaptation::nightShift ? nightShift_ : trueTone_) = on;
        return true;
    }

private:
    bool nightShift_, trueTone_;
};

} // namespace veluna::sim::world
