#pragma once
// Night Shift and True Tone as the system keeps them: each is available while some online display
// supports it, and is on or off for the whole system. Veluna reaches them only through the private
// brightness classes (the object runtime); the classes of the simulated system call this.

#include <cstdint>

namespace veluna::platform {

enum class Adaptation : std::uint8_t { nightShift, trueTone };

struct AdaptationState {
    bool available = false;
    bool enabled = false;
    bool operator==(const AdaptationState&) const = default;
};

class ColorAdaptation {
public:
    virtual ~ColorAdaptation() = default;
    virtual AdaptationState adaptation(Adaptation which) const = 0;
    // False while it is unavailable.
    virtual bool setAdaptation(Adaptation which, bool enabled) = 0;
};

} // namespace veluna::platform
