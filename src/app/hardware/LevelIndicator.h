#pragma once
// The floating level indicator as the controller drives it: shown on the screen of a display while
// its level changes, corrected to what the monitor reports, hidden when that display's power
// changes.

#include <string>

#include "app/hardware/MonitorControl.h"
#include "veluna/platform/Screens.h"

namespace veluna {

class LevelIndicator {
public:
    virtual ~LevelIndicator() = default;
    virtual void show(LevelKind kind, double value, const std::string& name, const std::string& uuid,
                      const platform::Screen& screen) = 0;
    // Ignored unless it is showing this display and kind.
    virtual void confirm(LevelKind kind, double value, const std::string& uuid) = 0;
    virtual void hide() = 0;
    // The display whose level is showing, if any.
    virtual std::optional<std::string> key() const = 0;
};

} // namespace veluna
