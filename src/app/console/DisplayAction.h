/*
 * Describes one request as a value: the type held by the variant says what to do and its fields
 * say how. DisplaySelection passes it on with the display's record through its action outlet. The
 * empty structs are requests that need no further data.
 */
#pragma once
// What the console asks the controller to do to one display (sent with that display's record).

#include <cstdint>
#include <optional>
#include <variant>

#include "app/console/CheckPattern.h"
#include "app/console/PreviewStyle.h"
#include "app/hardware/MonitorControl.h"
#include "engine/model/DisplaySide.h"
#include "engine/model/FavoriteMode.h"
#include "engine/model/Rung.h"
#include "veluna/platform/DisplayTypes.h"

namespace veluna {

struct DisplayAction {
    struct Check {
        CheckPattern pattern;
    };
    struct Scaling {
        Rung rung;
        // Optional, so a rung can be requested without naming a rate.
        std::optional<double> refresh;
    };
    struct Mode {
        platform::DisplayMode mode;
    };
    struct Refresh {
        double rate = 0;
    };
    struct RestoreVirtualHiDPIOnLaunch {
        bool on = false;
    };
    struct Place {
        DisplaySide side = DisplaySide::right;
        std::string reference; // a Reference key
        std::optional<std::int64_t> offset;
    };
    struct Mirror {
        std::uint32_t master = 0; // 0 ends this display's mirroring
    };
    struct Level {
        LevelKind kind = LevelKind::brightness;
        double value = 0;
        // Lighting scenes send their levels with true. `final` is an ordinary name in this
        // position, as C++ reserves it only in certain places.
        bool final = false;
    };
    struct Monitor {
        MonitorControl control = MonitorControl::brightness;
        std::uint16_t value = 0;
    };
    struct Rotation {
        std::int32_t degrees = 0;
    };
    struct Hdr {
        bool on = false;
    };
    struct Preview {
        PreviewStyle style;
    };
    struct Power {
        bool on = false;
    };
    struct Favorite {
        FavoriteMode mode;
    };
    struct ToggleVeluna {};
    struct Main {};
    struct Profile {};
    struct ResetProfile {};
    struct DisplaySettings {};
    struct Remove {};

    // A new request must be listed here as well as declared above, and a std::visit over the value
    // must accept it. A default-constructed action holds the first alternative, Check.
    std::variant<Check, Scaling, Mode, Refresh, RestoreVirtualHiDPIOnLaunch, Place, Mirror, Level, Monitor,
                 Rotation, Hdr, Preview, Power, Favorite, ToggleVeluna, Main, Profile, ResetProfile,
                 DisplaySettings, Remove>
        value;
};

} // namespace veluna
